// The real programs under an X server, driven by keystrokes as a user would drive them.
// Runs inside xvfb-run (see CMakeLists.txt); the children get a real display, not offscreen.
#include "recipe_file.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace testsupport;

namespace
{

const QString binDir = QStringLiteral(ZELMORA_BIN_DIR);

// Waits up to ms for cond, polling; the budget is generous so a loaded machine still passes.
bool waitFor(const std::function<bool()>& cond, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (cond())
            return true;
        QThread::msleep(100);
    }
    return cond();
}

QString xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QStringList names(const QString& path, int* count)
{
    zelmora::RecipeFile file;
    QStringList result;
    *count = -1;
    if (!file.openForReading(path))
        return result;
    *count = file.headerCount();
    for (int n = 1; n <= file.recordCount(); ++n) {
        zelmora::RecipeRecord r;
        if (!file.readRecord(n, r))
            return {};
        result << zelmora::trimTrailingSpaces(r.DishName);
    }
    return result;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void editBackUpAndReopen();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QProcess* start(const QString& program);
    // The visible window whose title is exactly title, or empty.
    QString window(const QString& title) const;
    bool waitForWindow(const QString& title, bool present = true);
    // Sends keys to whatever has the focus, as a keyboard would.
    void keys(const QStringList& k)
    {
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + k);
    }
    void type(const QString& text)
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    }
    void openThroughDialog(const QString& file);
    void exitWithYes(QProcess* editor);
    void settle() { QThread::msleep(300); }

    QTemporaryDir dir_;
    QList<QProcess*> children_;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(dir_.isValid());
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("no X display (run through ctest, which starts one)");
    QVERIFY2(!xdotool({QStringLiteral("version")}).isEmpty(), "xdotool is missing: run tools/deps.sh");
}

void TestEndToEnd::cleanupTestCase()
{
    for (QProcess* p : children_) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished();
        }
    }
}

QProcess* TestEndToEnd::start(const QString& program)
{
    auto* p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(dir_.path());
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QDir(binDir).filePath(program), {});
    children_ << p;
    return p;
}

QString TestEndToEnd::window(const QString& title) const
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QLatin1Char('^') + title + QLatin1Char('$')});
}

bool TestEndToEnd::waitForWindow(const QString& title, bool present)
{
    QString id;
    const bool ok = waitFor([&] {
        id = window(title);
        return id.isEmpty() != present;
    });
    if (!ok)
        return false;
    // There is no window manager: give the keyboard to the newest window, or back to the
    // main window once a dialog has gone, as a desktop would.
    if (!present)
        id = window(QStringLiteral("Zelmora"));
    if (!id.isEmpty())
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id.split(QLatin1Char('\n')).constLast()});
    settle();
    return true;
}

void TestEndToEnd::openThroughDialog(const QString& file)
{
    keys({QStringLiteral("F5")});
    QVERIFY(waitForWindow(QStringLiteral("Open")));
    type(file);
    keys({QStringLiteral("Return")});
    // A completion list may take the first Return.
    if (!waitFor([&] { return window(QStringLiteral("Open")).isEmpty(); }, 2000))
        keys({QStringLiteral("Return")});
    QVERIFY(waitForWindow(QStringLiteral("Open"), false));
    settle();
}

void TestEndToEnd::exitWithYes(QProcess* editor)
{
    // ファイル > 終了, then Return on the question's default "はい".
    keys({QStringLiteral("alt+f"), QStringLiteral("x")});
    QVERIFY(waitForWindow(QStringLiteral("終了")));
    keys({QStringLiteral("Return")});
    QVERIFY2(editor->waitForFinished(20000), "the editor did not end after はい");
    QCOMPARE(editor->exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor->exitCode(), 0);
}

void TestEndToEnd::editBackUpAndReopen()
{
    const QString fixture = writeRecipeFile(path(QStringLiteral("家族のレシピ.zlr")), 5);

    // The editor: title animation, open, page, edit, add, delete, exit with はい.
    QProcess* editor = start(QStringLiteral("zelmora"));
    QVERIFY(editor->waitForStarted());
    QVERIFY2(waitForWindow(QStringLiteral("Zelmora")), "the main window did not come up after the title");
    openThroughDialog(fixture);
    keys({QStringLiteral("F7")}); // recipe 2, the focus in the dish name
    keys({QStringLiteral("ctrl+a")});
    type(QStringLiteral("肉じゃが（母の味）"));
    keys({QStringLiteral("F7")}); // stores recipe 2, shows 3
    keys({QStringLiteral("F2")}); // a new recipe 6
    type(QStringLiteral("茶碗蒸し"));
    keys({QStringLiteral("F6")});                         // appends it as 6, shows 5
    keys({QStringLiteral("alt+z"), QStringLiteral("d")}); // データ > 削除 on recipe 5
    QVERIFY(waitForWindow(QStringLiteral("Form2")));
    keys({QStringLiteral("space")}); // "削除" has the focus
    QVERIFY(waitForWindow(QStringLiteral("Form2"), false));
    exitWithYes(editor);

    int count = 0;
    const QStringList expected{QStringLiteral("料理1"), QStringLiteral("肉じゃが（母の味）"), QStringLiteral("料理3"),
                               QStringLiteral("料理4"), QStringLiteral("茶碗蒸し")};
    QCOMPARE(names(fixture, &count), expected);
    QCOMPARE(count, 5);
    // Recipes not edited keep their bytes.
    const QString untouched = writeRecipeFile(path(QStringLiteral("fresh.zlr")), 5);
    QCOMPARE(slotBytes(fixture, 2), slotBytes(untouched, 2));
    QCOMPARE(slotBytes(fixture, 5), slotBytes(untouched, 5));

    // The backup tool: source, Tab Tab, target, Tab past "設定" to "作成".
    const QString backupFile = path(QStringLiteral("控え $(touch pwned) 'a b'.zlb"));
    QProcess* tool = start(QStringLiteral("backup"));
    QVERIFY(tool->waitForStarted());
    QVERIFY(waitForWindow(QStringLiteral("Back Up")));
    type(fixture);
    keys({QStringLiteral("Tab"), QStringLiteral("Tab")});
    type(backupFile);
    keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
    QVERIFY2(waitFor([&] { return fileBytes(backupFile) == fileBytes(fixture); }), "no backup was made");
    QVERIFY(!QFile::exists(path(QStringLiteral("pwned"))));
    // The tool keeps running after the backup; "終了" ends it.
    QCOMPARE(tool->state(), QProcess::Running);
    QVERIFY(window(QStringLiteral("Back Up")).size() > 0);
    keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
    QVERIFY2(tool->waitForFinished(20000), "the backup tool did not end at 終了");
    QCOMPARE(tool->exitCode(), 0);

    // The backup opens in the editor like a recipe file and takes an edit.
    editor = start(QStringLiteral("zelmora"));
    QVERIFY(editor->waitForStarted());
    QVERIFY(waitForWindow(QStringLiteral("Zelmora")));
    openThroughDialog(backupFile);
    keys({QStringLiteral("F6")}); // wraps round to recipe 5
    keys({QStringLiteral("ctrl+a")});
    type(QStringLiteral("茶碗蒸し（控えから）"));
    keys({QStringLiteral("F7")}); // stores recipe 5, shows 1
    exitWithYes(editor);
    QStringList fromBackup = expected;
    fromBackup[4] = QStringLiteral("茶碗蒸し（控えから）");
    QCOMPARE(names(backupFile, &count), fromBackup);
    QCOMPARE(count, 5);
    // The recipe file it was made from is untouched.
    QCOMPARE(names(fixture, &count), expected);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
