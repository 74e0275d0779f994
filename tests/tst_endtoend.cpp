// The real programs under an X server, driven by keystrokes as a user would drive them.
// The test starts its own Xvfb; the children get that real display, not offscreen.
#include "store/recipe_file.h"
#include "tests/storetestsupport.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdio>

using namespace testsupport;

namespace
{

const QString binDir = QStringLiteral(ZELMORA_BIN_DIR);

// What the user types, names of files included.
const QString fixtureName = QStringLiteral("family recipes.zlr");
const QString backupName = QStringLiteral("copy $(touch pwned) `touch pwned` 'a b'.zlb");
const QString editedName = QStringLiteral("肉じゃが（母の味）");
const QString addedName = QStringLiteral("茶碗蒸し");
const QString editedInBackup = QStringLiteral("茶碗蒸し（控えから）");

// Run with this alone, the test program prints the text on the X clipboard and ends.
const char clipboardFlag[] = "--print-clipboard";

// Runs a helper that checks with QVERIFY, and leaves the test when it failed.
#define STEP(call)                                                                                                     \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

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

// QProcess learns of a child's end only while it waits or runs an event loop; this test does neither.
bool ended(QProcess* program)
{
    return program->state() == QProcess::NotRunning || program->waitForFinished(0);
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

// The dish names in the slots of recipes 1..count, whatever the header counts.
QStringList slotNames(const QString& path, int count)
{
    QStringList result;
    for (int n = 1; n <= count; ++n) {
        const QByteArray bytes = slotBytes(path, n + 1);
        result << zelmora::trimTrailingSpaces(zelmora::decodeDishName(bytes.constData(), bytes.size()));
    }
    return result;
}

// What a paste in another program would give, read by this program run again; empty when nothing is copied.
QString clipboardText()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const ProgramResult r =
        runProgram(QCoreApplication::applicationFilePath(), {QString::fromLatin1(clipboardFlag)}, env, {}, 20000);
    return r.status == 0 ? QString::fromUtf8(r.outBytes) : QString();
}

int printClipboard(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

} // namespace

class TestEndToEnd : public QObject, public TemporaryFolder
{
    Q_OBJECT

public:
    enum class Action { Add, DeleteSecond, EditFirst };
    Q_ENUM(Action)
    enum class Ending { Killed, ExitWithNo };
    Q_ENUM(Ending)

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void editBackUpAndReopen();
    void countOnReopen_data();
    void countOnReopen();

private:
    void endChildren();
    QProcess* start(const QString& program, const QStringList& args = {});
    void bindCharacters(const QString& text);
    // Saves the screen beside the test for a look at a failure; returns the file's path.
    QString screenshot() const;
    // The visible window whose title is exactly title, or empty.
    QString window(const QString& title) const;
    bool waitForWindow(const QString& title, bool present = true, int ms = 20000);
    // Waits for the editor's main window, giving up early when the editor has ended.
    bool waitForMainWindow(QProcess* editor, int ms);
    // What a failure report needs: whether program and the X server still run, what the
    // server said, and a screenshot.
    QString diagnosis(QProcess* program) const;
    // Sends keys to whatever has the focus, as a keyboard would.
    void keys(const QStringList& k)
    {
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + k);
    }
    void type(const QString& text)
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    }
    // Opens a menu by its Alt key and waits for it to show.
    void openMenu(const QString& altKey);
    // Opens a menu by its Alt key and waits for it to show before choosing item.
    void menu(const QString& altKey, const QString& item);
    void openThroughDialog(const QString& file);
    // Types text over the dish name on screen and stores it with storeKey, then checks the file:
    // slot must hold it. A busy machine may drop a typed character, as a keyboard can; then
    // backKey returns to the recipe and the name is typed again.
    void enterName(const QString& file, int slot, const QString& text, const QString& storeKey, const QString& backKey);
    // The same with store and back as whatever the user does for them; back may be empty.
    void enterName(const QString& file, int slot, const QString& text, const std::function<void()>& store,
                   const std::function<void()>& back);
    // ファイル > 終了, then answerKey on the exit question.
    void exitAnswering(QProcess* editor, const QString& answerKey);
    void exitWithYes(QProcess* editor) { exitAnswering(editor, QStringLiteral("Return")); }
    // Kills the editor as a crash would, once it has run every key sent before.
    void killEditor(QProcess* editor);
    void settle() { QThread::msleep(300); }

    QList<QProcess*> children_;
    QProcess* xserver_ = nullptr;
    QString mainWindow_; // the editor's main window, once it is up
    QString fourRecipes_;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(makeFolder());
    fourRecipes_ = writeRecipeFile(path(QStringLiteral("four recipes.zlr")), 4);
    QVERIFY(!fourRecipes_.isEmpty());
    // An X server of our own on a display it picks itself, so that runs side by side never share one.
    // Without -noreset the server starts over whenever its last client leaves, which here is
    // after every xdotool call: the keys bound below are lost, and a program that connects
    // while the server starts over may find no server at all.
    xserver_ = new QProcess(this);
    xserver_->setStandardErrorFile(path(QStringLiteral("xvfb.log")));
    xserver_->start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                     QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY2(xserver_->waitForStarted(), "Xvfb is missing: run tools/deps.sh");
    QVERIFY2(waitFor(
                 [&] {
                     xserver_->waitForReadyRead(100);
                     return xserver_->canReadLine() || xserver_->state() == QProcess::NotRunning;
                 },
                 20000),
             "Xvfb did not start");
    const QByteArray display = xserver_->readLine().trimmed();
    QVERIFY2(!display.isEmpty(), "Xvfb did not start");
    qputenv("DISPLAY", ':' + display);
    QVERIFY2(!xdotool({QStringLiteral("version")}).isEmpty(), "xdotool is missing: run tools/deps.sh");
    bindCharacters(fixtureName + backupName + editedName + addedName + editedInBackup);
}

// xdotool types a character missing from the keymap by binding it to a spare key for a moment;
// a busy program may read the key after it was unbound and see another character. Binding
// every character the test types beforehand, one to a key of its own (spare keys, then the
// media keys nobody presses here), leaves nothing to race.
void TestEndToEnd::bindCharacters(const QString& text)
{
    QList<uint> missing;
    for (const uint c : text.toUcs4()) {
        if (c > 0x7e && !missing.contains(c))
            missing << c;
    }
    // The server may still be settling in; ask again for a while.
    QByteArray table;
    QVERIFY2(waitFor(
                 [&] {
                     QProcess keymap;
                     keymap.start(QStringLiteral("xmodmap"), {QStringLiteral("-pke")});
                     if (!keymap.waitForFinished(10000) || keymap.exitCode() != 0)
                         return false;
                     table = keymap.readAllStandardOutput();
                     return true;
                 },
                 20000),
             "xmodmap failed or is missing: run tools/deps.sh");
    QStringList spare, media;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 3 || parts[0] != "keycode" || parts[1].toInt() <= 8)
            continue;
        if (parts.size() == 3)
            spare << QString::fromLatin1(parts[1]);
        else if (parts[3].startsWith("XF86"))
            media << QString::fromLatin1(parts[1]);
    }
    spare += media;
    QVERIFY2(spare.size() >= missing.size(), "not enough keys for the characters typed");
    QStringList expressions;
    for (qsizetype i = 0; i < missing.size(); ++i)
        expressions << QStringLiteral("-e")
                    << QStringLiteral("keycode %1 = U%2").arg(spare[i]).arg(missing[i], 4, 16, QLatin1Char('0'));
    QCOMPARE(QProcess::execute(QStringLiteral("xmodmap"), expressions), 0);
}

QString TestEndToEnd::screenshot() const
{
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("tst_endtoend-failure.png"));
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    return file;
}

void TestEndToEnd::endChildren()
{
    for (QProcess* p : children_) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished();
        }
    }
}

void TestEndToEnd::cleanup()
{
    // A test that failed half-way leaves its programs running; the next must find only its own windows.
    endChildren();
    waitFor([&] { return window(QStringLiteral("Zelmora")).isEmpty(); });
}

void TestEndToEnd::cleanupTestCase()
{
    endChildren();
    if (xserver_) {
        xserver_->terminate();
        if (!xserver_->waitForFinished(5000))
            xserver_->kill();
    }
}

QProcess* TestEndToEnd::start(const QString& program, const QStringList& args)
{
    auto* p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // No session bus here: keep Qt from trying to start or reach one, which can stall start-up.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(dir_->path());
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QDir(binDir).filePath(program), args);
    children_ << p;
    return p;
}

QString TestEndToEnd::window(const QString& title) const
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QLatin1Char('^') + title + QLatin1Char('$')});
}

bool TestEndToEnd::waitForWindow(const QString& title, bool present, int ms)
{
    QString id;
    const bool ok = waitFor(
        [&] {
            id = window(title);
            return id.isEmpty() != present;
        },
        ms);
    if (!ok)
        return false;
    // There is no window manager: give the keyboard to the newest window, or back to the
    // main window once a dialog has gone, as a desktop would.
    if (!present)
        id = mainWindow_;
    else if (title == QLatin1String("Zelmora"))
        mainWindow_ = id.split(QLatin1Char('\n')).constLast();
    if (!id.isEmpty())
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id.split(QLatin1Char('\n')).constLast()});
    settle();
    return true;
}

bool TestEndToEnd::waitForMainWindow(QProcess* editor, int ms)
{
    const QString title = QStringLiteral("Zelmora");
    waitFor([&] { return !window(title).isEmpty() || ended(editor); }, ms);
    return !ended(editor) && waitForWindow(title, true, 1000);
}

QString TestEndToEnd::diagnosis(QProcess* program) const
{
    QString text = ended(program)
                       ? QStringLiteral("%1 ended with code %2").arg(program->program()).arg(program->exitCode())
                       : QStringLiteral("%1 is running").arg(program->program());
    if (ended(xserver_))
        text += QStringLiteral("; the X server has ended with code %1").arg(xserver_->exitCode());
    else
        text += QStringLiteral("; the X server is running");
    QFile log(path(QStringLiteral("xvfb.log")));
    const QByteArray said = log.open(QIODevice::ReadOnly) ? log.readAll().trimmed() : QByteArray();
    if (!said.isEmpty())
        text += QStringLiteral("; it said: ") + QString::fromLocal8Bit(said);
    return text + QStringLiteral("; the screen is in ") + screenshot();
}

void TestEndToEnd::openMenu(const QString& altKey)
{
    auto shown = [] {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                        QStringLiteral("zelmora")})
            .split(QLatin1Char('\n'));
    };
    // A key pressed before the menu is up would go to the box with the focus instead. On a busy
    // machine an Alt chord is now and then lost on its way; a user would press it again.
    bool open = false;
    for (int attempt = 0; attempt < 3 && !open; ++attempt) {
        if (attempt > 0)
            keys({QStringLiteral("Escape")});
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow_});
        settle();
        const QStringList before = shown();
        keys({altKey});
        open = waitFor([&] { return shown().size() > before.size(); }, 5000);
    }
    // The message is built only on failure: it takes a screenshot.
    if (!open)
        QFAIL(qPrintable(QStringLiteral("the menu of %1 did not open; the screen is in %2").arg(altKey, screenshot())));
    settle();
}

void TestEndToEnd::menu(const QString& altKey, const QString& item)
{
    STEP(openMenu(altKey));
    keys({item});
}

void TestEndToEnd::openThroughDialog(const QString& file)
{
    // Qt's open dialog, titled in Japanese like the rest of the program.
    const QString dialog = QStringLiteral("開く");
    keys({QStringLiteral("F5")});
    QVERIFY(waitForWindow(dialog));
    type(file);
    keys({QStringLiteral("Return")});
    // A completion list may take the first Return.
    if (!waitFor([&] { return window(dialog).isEmpty(); }, 2000))
        keys({QStringLiteral("Return")});
    QVERIFY(waitForWindow(dialog, false));
    settle();
}

void TestEndToEnd::enterName(const QString& file, int slot, const QString& text, const QString& storeKey,
                             const QString& backKey)
{
    enterName(
        file, slot, text, [&] { keys({storeKey}); }, [&] { keys({backKey}); });
}

void TestEndToEnd::enterName(const QString& file, int slot, const QString& text, const std::function<void()>& store,
                             const std::function<void()>& back)
{
    auto stored = [&] {
        const QByteArray bytes = slotBytes(file, slot);
        return zelmora::trimTrailingSpaces(zelmora::decodeDishName(bytes.constData(), bytes.size()));
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0 && back)
            back();
        keys({QStringLiteral("ctrl+a")});
        type(text);
        store();
        if (QTest::currentTestFailed())
            return;
        if (waitFor([&] { return stored() == text; }, 5000))
            return;
        qWarning("typed %s, stored %s", qPrintable(text), qPrintable(stored()));
    }
    QFAIL(qPrintable(QStringLiteral("the name was not stored; the screen is in ") + screenshot()));
}

void TestEndToEnd::exitAnswering(QProcess* editor, const QString& answerKey)
{
    // Return takes the question's default "はい"; "n" is the letter of "いいえ(&N)".
    STEP(menu(QStringLiteral("alt+f"), QStringLiteral("x")));
    QVERIFY(waitForWindow(QStringLiteral("終了")));
    keys({answerKey});
    QVERIFY2(editor->waitForFinished(20000), "the editor did not end after its answer to the exit question");
    QCOMPARE(editor->exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor->exitCode(), 0);
}

void TestEndToEnd::killEditor(QProcess* editor)
{
    // The editor handles keys in order, each command to its end: a menu that opens after them
    // shows that the commands before it have returned.
    STEP(openMenu(QStringLiteral("alt+e")));
    QCOMPARE(::kill(pid_t(editor->processId()), SIGKILL), 0);
    QVERIFY(editor->waitForFinished(20000));
    QCOMPARE(editor->exitStatus(), QProcess::CrashExit);
    // Its windows go with its connection; the next editor's must not be mistaken for them.
    QVERIFY(waitFor([&] { return window(QStringLiteral("Zelmora")).isEmpty(); }));
}

void TestEndToEnd::editBackUpAndReopen()
{
    const QString fixture = writeRecipeFile(path(fixtureName), 5);

    // The editor: title animation, open, page, edit, add, delete, exit with はい.
    QProcess* editor = start(QStringLiteral("zelmora"));
    QVERIFY(editor->waitForStarted());
    // A loaded machine (the sanitizer build, other tests beside this one) starts programs slowly.
    if (!waitForMainWindow(editor, 60000))
        QFAIL(qPrintable(QStringLiteral("the main window did not come up after the title: ") + diagnosis(editor)));
    STEP(openThroughDialog(fixture));
    keys({QStringLiteral("F7")}); // recipe 2, the focus in the dish name
    // F7 stores recipe 2 and shows 3.
    STEP(enterName(fixture, 3, editedName, QStringLiteral("F7"), QStringLiteral("F6")));
    keys({QStringLiteral("F2")}); // a new recipe 6
    // F6 appends it as 6 and shows 5.
    STEP(enterName(fixture, 7, addedName, QStringLiteral("F6"), QStringLiteral("F7")));
    STEP(menu(QStringLiteral("alt+z"), QStringLiteral("d"))); // データ > 削除 on recipe 5
    QVERIFY(waitForWindow(QStringLiteral("Form2")));
    keys({QStringLiteral("space")}); // "削除" has the focus
    QVERIFY(waitForWindow(QStringLiteral("Form2"), false));
    STEP(exitWithYes(editor));

    int count = 0;
    const QStringList expected{QStringLiteral("料理1"), editedName, QStringLiteral("料理3"), QStringLiteral("料理4"),
                               addedName};
    QCOMPARE(names(fixture, &count), expected);
    QCOMPARE(count, 5);
    // Recipes not edited keep their bytes.
    const QString untouched = writeRecipeFile(path(QStringLiteral("fresh.zlr")), 5);
    QCOMPARE(slotBytes(fixture, 2), slotBytes(untouched, 2));
    QCOMPARE(slotBytes(fixture, 5), slotBytes(untouched, 5));

    // The backup tool: source, Tab Tab, target, Tab past "設定" to "作成".
    const QString backupFile = path(backupName);
    QProcess* tool = start(QStringLiteral("backup"));
    QVERIFY(tool->waitForStarted());
    if (!waitForWindow(QStringLiteral("Back Up")))
        QFAIL(qPrintable(QStringLiteral("the backup window did not come up: ") + diagnosis(tool)));
    type(fixture);
    keys({QStringLiteral("Tab"), QStringLiteral("Tab")});
    type(backupFile);
    keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
    if (!waitFor([&] { return fileBytes(backupFile) == fileBytes(fixture); }))
        QFAIL(qPrintable(QStringLiteral("no backup was made; the screen is in ") + screenshot()));
    // The path went to no shell.
    QVERIFY(!QFile::exists(path(QStringLiteral("pwned"))));
    // The tool keeps running after the backup; "終了" ends it.
    QCOMPARE(tool->state(), QProcess::Running);
    keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
    QVERIFY2(tool->waitForFinished(20000), "the backup tool did not end at 終了");
    QCOMPARE(tool->exitCode(), 0);

    // The backup opens in the editor like a recipe file and takes an edit.
    editor = start(QStringLiteral("zelmora"));
    QVERIFY(editor->waitForStarted());
    if (!waitForMainWindow(editor, 60000))
        QFAIL(qPrintable(QStringLiteral("the main window did not come up again: ") + diagnosis(editor)));
    STEP(openThroughDialog(backupFile));
    keys({QStringLiteral("F6")}); // wraps round to recipe 5
    // F7 stores recipe 5 and shows 1.
    STEP(enterName(backupFile, 6, editedInBackup, QStringLiteral("F7"), QStringLiteral("F6")));
    STEP(exitWithYes(editor));
    QStringList fromBackup = expected;
    fromBackup[4] = editedInBackup;
    QCOMPARE(names(backupFile, &count), fromBackup);
    QCOMPARE(count, 5);
    // The recipe file it was made from is untouched.
    QCOMPARE(names(fixture, &count), expected);
}

void TestEndToEnd::countOnReopen_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<Ending>("ending");
    // Whether the editor opens the file again and shows its last recipe before the file is checked.
    QTest::addColumn<bool>("showInEditor");
    // The dish names in the slots of recipes 1, 2, ... once the action is on the disk.
    QTest::addColumn<QStringList>("stored");
    // The recipes the file holds when opened again.
    QTest::addColumn<QStringList>("reopened");

    const QStringList four{QStringLiteral("料理1"), QStringLiteral("料理2"), QStringLiteral("料理3"),
                           QStringLiteral("料理4")};
    const QStringList added = four + QStringList{addedName};
    const QStringList deleted{four[0], four[2], four[3]};
    QStringList edited = four;
    edited[0] = editedName;

    // A killed editor leaves the count it held when its last command returned.
    QTest::newRow("add, killed") << Action::Add << Ending::Killed << false << added << added;
    QTest::newRow("add, killed, shown by the editor") << Action::Add << Ending::Killed << true << added << added;
    QTest::newRow("delete recipe 2, killed") << Action::DeleteSecond << Ending::Killed << false << deleted << deleted;
    QTest::newRow("edit recipe 1, killed") << Action::EditFirst << Ending::Killed << false << edited << edited;
    // いいえ at the exit question leaves the header as it was: the added recipe lies past the count.
    QTest::newRow("add, exit with no") << Action::Add << Ending::ExitWithNo << false << added << four;
}

void TestEndToEnd::countOnReopen()
{
    QFETCH(Action, action);
    QFETCH(Ending, ending);
    QFETCH(bool, showInEditor);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, reopened);

    QTemporaryDir folder(path(QStringLiteral("reopen-XXXXXX")));
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("four recipes.zlr"));
    QVERIFY(QFile::copy(fourRecipes_, file));

    QProcess* editor = start(QStringLiteral("zelmora"), {file});
    QVERIFY(editor->waitForStarted());
    if (!waitForMainWindow(editor, 60000))
        QFAIL(qPrintable(QStringLiteral("the main window did not come up: ") + diagnosis(editor)));
    // ファイル > ゼルモラの上書き保存 stores the recipe on screen and stays on it.
    const auto save = [&] { menu(QStringLiteral("alt+f"), QStringLiteral("s")); };
    switch (action) {
    case Action::Add:
        keys({QStringLiteral("F2")}); // a blank recipe 5, the focus in the dish name
        STEP(enterName(file, 6, addedName, save, {}));
        break;
    case Action::DeleteSecond:
        keys({QStringLiteral("F7")});                             // recipe 2
        STEP(menu(QStringLiteral("alt+z"), QStringLiteral("d"))); // データ > 削除
        QVERIFY(waitForWindow(QStringLiteral("Form2")));
        keys({QStringLiteral("space")}); // "削除" has the focus
        QVERIFY(waitForWindow(QStringLiteral("Form2"), false));
        break;
    case Action::EditFirst:
        keys({QStringLiteral("F7"), QStringLiteral("F6")}); // to recipe 2 and back: the focus in the dish name
        STEP(enterName(file, 2, editedName, save, {}));
        break;
    }
    if (!waitFor([&] { return slotNames(file, int(stored.size())) == stored; }))
        QFAIL(qPrintable(QStringLiteral("the slots hold %1; the screen is in %2")
                             .arg(slotNames(file, int(stored.size())).join(QStringLiteral(", ")), screenshot())));
    if (ending == Ending::Killed)
        STEP(killEditor(editor));
    else
        STEP(exitAnswering(editor, QStringLiteral("n")));

    if (showInEditor) {
        editor = start(QStringLiteral("zelmora"), {file});
        QVERIFY(editor->waitForStarted());
        if (!waitForMainWindow(editor, 60000))
            QFAIL(qPrintable(QStringLiteral("the main window did not come up again: ") + diagnosis(editor)));
        // 前 from recipe 1 wraps round to the last recipe the editor counts and puts the focus
        // in its dish name, which is then copied.
        keys({QStringLiteral("F6"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
        QString shown;
        waitFor([&] {
            shown = clipboardText();
            return !shown.isEmpty();
        });
        QVERIFY2(
            shown == reopened.constLast(),
            qPrintable(QStringLiteral("the editor's last recipe is %1; expected %2").arg(shown, reopened.constLast())));
        STEP(killEditor(editor));
    }

    // The editor's own open, which finishes what an interrupted session left.
    zelmora::RecipeFile opened;
    zelmora::Error openError;
    QVERIFY2(opened.open(file, &openError), qPrintable(openError.systemText()));
    QStringList found;
    for (int n = 1; n <= opened.recordCount(); ++n) {
        zelmora::RecipeRecord r;
        QVERIFY(opened.readRecord(n, r));
        found << zelmora::trimTrailingSpaces(r.DishName);
    }
    QVERIFY(opened.close());
    QVERIFY2(found == reopened, qPrintable(QStringLiteral("the reopened file holds %1 recipes: %2; expected %3: %4")
                                               .arg(found.size())
                                               .arg(found.join(QStringLiteral(", ")))
                                               .arg(reopened.size())
                                               .arg(reopened.join(QStringLiteral(", ")))));
}

int main(int argc, char* argv[])
{
    if (argc == 2 && qstrcmp(argv[1], clipboardFlag) == 0)
        return printClipboard(argc, argv);
    QCoreApplication app(argc, argv);
    TestEndToEnd test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_endtoend.moc"
