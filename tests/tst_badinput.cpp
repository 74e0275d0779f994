// Hostile input in every box of both programs: texts far longer than their fields, characters
// code page 932 cannot hold, control characters, a 400-digit jump, and paths full of spaces,
// Japanese and shell metacharacters. Each is handled as typed or refused with a clear message.
#include "backup/backup_messages.h"
#include "backup/backupwindow.h"
#include "editor/messages.h"
#include "platform/objectnames.h"
#include "store/recipe_file.h"
#include "store/text_fields.h"
#include "tests/editorfixture.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace
{

struct Box {
    const char* name;
    int offset;
    int width;
};
// The text boxes and the fields they are stored in.
const Box boxes[] = {
    {objname::editor::DishName, zelmora::field::DishNameOffset, zelmora::field::DishNameWidth},
    {objname::editor::Note1, zelmora::field::Note1Offset, zelmora::field::Note1Width},
    {objname::editor::Ingredients, zelmora::field::IngredientsOffset, zelmora::field::IngredientsWidth},
    {objname::editor::Method, zelmora::field::MethodOffset, zelmora::field::MethodWidth},
    {objname::editor::Nutrients, zelmora::field::NutrientsOffset, zelmora::field::NutrientsWidth},
    {objname::editor::Note2, zelmora::field::Note2Offset, zelmora::field::Note2Width},
};

// Shell metacharacters that would run a command if a path ever reached a shell.
const QString pwned = QStringLiteral("pwned");

// Opens the other end of a FIFO once if it is still alive after ten seconds, so that a reader
// waiting there for a writer goes on (and its test fails) instead of hanging the test.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(const QString& fifo)
        : thread_([this, fifo = QFile::encodeName(fifo)] {
              std::unique_lock lock(mutex_);
              if (ended_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; }))
                  return;
              if (const int fd = ::open(fifo.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                  ::close(fd);
          })
    {
    }
    ~FifoWatchdog()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace

class TestBadInput : public QObject, private EditorFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init() { setUpEditor(); }
    void cleanup();

    void textBoxes_data();
    void textBoxes();
    void kindBoxTakesAnyText();
    void hugeJumpNumber_data();
    void hugeJumpNumber();
    void pathsAsTyped_data();
    void pathsAsTyped();
    void refusesWhatIsNoFile_data();
    void refusesWhatIsNoFile();

private:
    QWidget* box(const char* name) const { return window_->findChild<QWidget*>(QString::fromLatin1(name)); }
    QString text(const char* name) const;
    void setText(const char* name, const QString& t);
};

void TestBadInput::cleanup()
{
    tearDownEditor();
    QVERIFY(!QApplication::activeModalWidget());
}

QString TestBadInput::text(const char* name) const
{
    if (auto* line = qobject_cast<QLineEdit*>(box(name)))
        return line->text();
    return qobject_cast<QPlainTextEdit*>(box(name))->toPlainText();
}

void TestBadInput::setText(const char* name, const QString& t)
{
    if (auto* line = qobject_cast<QLineEdit*>(box(name)))
        line->setText(t);
    else
        qobject_cast<QPlainTextEdit*>(box(name))->setPlainText(t);
}

void TestBadInput::textBoxes_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");  // after storing and reading back; "*" marks a cut text
    QTest::addColumn<QString>("unkept"); // the characters the question before storing names
    const QString a = QStringLiteral("あ");
    for (int i = 0; i < int(std::size(boxes)); ++i) {
        const char* n = boxes[i].name;
        // One single-byte character first, so a double-byte one straddles the field's end.
        QTest::addRow("%s: 100000 characters", n) << i << QLatin1Char('a') + a.repeated(100000) << "*" << QString();
        QTest::addRow("%s: emoji", n) << i << QStringLiteral("ケーキ\U0001F382") << QStringLiteral("ケーキ?")
                                      << QStringLiteral("\U0001F382（U+1F382）");
        QTest::addRow("%s: combining mark", n) << i << QStringLiteral("e\u0301") << QStringLiteral("e") << QString();
        QTest::addRow("%s: tab and ^A", n) << i
                                           << QStringLiteral("a\tb\x01"
                                                             "c")
                                           << QStringLiteral("a\tb\x01"
                                                             "c")
                                           << QString();
        QTest::addRow("%s: NUL", n) << i << QStringLiteral("a") + QChar(0) + QStringLiteral("b")
                                    << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QString();
        // In the one-line name box a line break is a character like any other; in the
        // multi-line boxes CR and the line separator are line breaks, stored as CR LF.
        const bool multiLine = i > 0;
        QTest::addRow("%s: lone CR", n) << i << QStringLiteral("a\rb")
                                        << (multiLine ? QStringLiteral("a\nb") : QStringLiteral("a\rb")) << QString();
        QTest::addRow("%s: lone LF", n) << i << QStringLiteral("a\nb") << QStringLiteral("a\nb") << QString();
        QTest::addRow("%s: line separator", n)
            << i << QStringLiteral("a\u2028b") << (multiLine ? QStringLiteral("a\nb") : QStringLiteral("a?b"))
            << (multiLine ? QString() : QStringLiteral("U+2028"));
    }
}

void TestBadInput::textBoxes()
{
    QFETCH(int, which);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, unkept);
    const Box& b = boxes[which];
    const QString file = writeRecipeFile(path("r.zlr"), 3);
    const QByteArray before = fileBytes(file);
    open(file);
    window_->session().GetRecord(2);
    setText(b.name, typed);
    messages_->defaultAnswer = platform::AnswerYes;
    click(objname::editor::StoreButton);
    QCOMPARE(messages_->texts(),
             unkept.isEmpty() ? QStringList()
                              : QStringList{msg::unkeptQuestion(
                                    {zelmora::TEXT_FIELDS[which].captionText() + QStringLiteral(": ") + unkept})});
    QCOMPARE(page(), QStringLiteral("2/3"));

    // Only this field of recipe 2 changed; no neighbour was touched.
    const QByteArray after = fileBytes(file);
    QCOMPARE(after.size(), before.size());
    const qint64 slot = 2 * zelmora::RECORD_LENGTH;
    QCOMPARE(after.left(slot + b.offset), before.left(slot + b.offset));
    // The other fields and the creation stamp; the update stamp moves on.
    const int rest = zelmora::field::UpdatedOnOffset - b.offset - b.width;
    QCOMPARE(after.mid(slot + b.offset + b.width, rest), before.mid(slot + b.offset + b.width, rest));
    QCOMPARE(after.mid(3 * zelmora::RECORD_LENGTH), before.mid(3 * zelmora::RECORD_LENGTH));

    window_->session().GetRecord(1);
    window_->session().GetRecord(2);
    if (shown == QLatin1String("*")) {
        // Cut at a character boundary: the widest run of whole characters that fits.
        const QString expected = QLatin1Char('a') + QStringLiteral("あ").repeated((b.width - 1) / 2);
        QCOMPARE(text(b.name), expected);
        QCOMPARE(after.at(slot + b.offset + b.width - 1), ' ');
    } else {
        QCOMPARE(text(b.name), shown);
    }
}

void TestBadInput::kindBoxTakesAnyText()
{
    const QString file = writeRecipeFile(path("r.zlr"), 2);
    open(file);
    auto* combo = window_->findChild<QComboBox*>(objname::editor::DishKind);
    // As if pasted: the whole text at once, an edit by the user.
    combo->lineEdit()->selectAll();
    combo->lineEdit()->insert(QStringLiteral("\U0001F382\t\x01").repeated(30000));
    setText(objname::editor::DishName, QStringLiteral("種類なし"));
    click(objname::editor::StoreButton);
    QCOMPARE(messages_->texts(), QStringList());
    window_->session().GetRecord(2);
    window_->session().GetRecord(1);
    // Typed kinds are no kind: stored as -1, shown as an empty box.
    QCOMPARE(combo->currentText(), QString());
    QCOMPARE(qint16(qFromLittleEndian<qint16>(slotBytes(file, 2).constData() + zelmora::field::DishKindOffset)),
             qint16(-1));
}

void TestBadInput::hugeJumpNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("expectedPage");
    QTest::newRow("400 nines typed") << QString(400, QLatin1Char('9')) << false << "5/5";
    QTest::newRow("400 digits pasted") << QStringLiteral("1") + QString(399, QLatin1Char('0')) << true << "5/5";
    QTest::newRow("minus and 400 digits pasted")
        << QStringLiteral("-") + QString(400, QLatin1Char('7')) << true << "1/5";
    QTest::newRow("400 zeros typed") << QString(400, QLatin1Char('0')) << false << "1/5";
}

void TestBadInput::hugeJumpNumber()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, expectedPage);
    open(writeRecipeFile(path("r.zlr"), 5));
    window_->session().GetRecord(3);
    bool answered = false;
    whenModal(objname::GoToDialog, [&](QWidget* modal) {
        auto* box = modal->findChild<QLineEdit*>(objname::goToDialog::Number);
        if (pasted)
            box->insert(typed);
        else
            QTest::keyClicks(box, typed);
        modal->findChild<QPushButton*>(objname::goToDialog::OkButton)->click();
        answered = true;
    });
    trigger(objname::editor::Jump);
    QVERIFY(answered);
    QCOMPARE(messages_->texts(), QStringList());
    QCOMPARE(page(), expectedPage);
}

void TestBadInput::pathsAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("spaces") << QStringLiteral("  my recipes  ");
    QTest::newRow("Japanese") << QStringLiteral("おばあちゃんの献立");
    QTest::newRow("command substitution") << QStringLiteral("$(touch pwned)");
    QTest::newRow("backquotes") << QStringLiteral("`touch pwned`");
    QTest::newRow("quotes") << QStringLiteral("'a b' \"c\"");
    QTest::newRow("wildcards") << QStringLiteral("*?[ab]");
    QTest::newRow("separators") << QStringLiteral("a; touch pwned && b | c > d");
}

void TestBadInput::pathsAsTyped()
{
    QFETCH(QString, name);
    const QString recipes = path(name + QStringLiteral(".zlr"));
    const QString backup = path(name + QStringLiteral(".zlb"));

    // The editor: opened (created) and written under exactly that name.
    open(recipes);
    QCOMPARE(messages_->texts(), QStringList());
    QCOMPARE(window_->session().store().RecipeFilePath(), recipes);
    trigger(objname::editor::NewData);
    setText(objname::editor::DishName, name);
    click(objname::editor::StoreButton);
    window_->session().store().CommitRecipeFile();
    QCOMPARE(headerCount(recipes), 1);

    // The backup tool: the paths reach the component as typed and name the very files.
    BackupWindow tool;
    tool.show();
    tool.findChild<QLineEdit*>(objname::backupTool::Source)->setText(recipes);
    tool.findChild<QLineEdit*>(objname::backupTool::Target)->setText(backup);
    tool.findChild<QPushButton*>(objname::backupWindow::MakeButton)->click();
    QCOMPARE(messages_->texts(), QStringList());
    QCOMPARE(fileBytes(backup), fileBytes(recipes));

    // Nothing ran: the folder holds the two files and nothing else, here or in the working folder.
    QStringList expected{name + QStringLiteral(".zlb"), name + QStringLiteral(".zlr")};
    QStringList found = QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
    QVERIFY(!QFile::exists(pwned));
}

void TestBadInput::refusesWhatIsNoFile_data()
{
    // The test's folder holds a folder "folder" and a FIFO p.fifo.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("imported"); // chosen in レシピの取り込み rather than opened
    QTest::addColumn<QString>("message");
    QTest::newRow("folder opened") << "folder" << false
                                   << QStringLiteral("フォルダーはレシピファイルとして開けません。");
    QTest::newRow("FIFO opened") << "p.fifo" << false
                                 << QStringLiteral("名前付きパイプ（FIFO）はレシピファイルとして開けません。");
    QTest::newRow("device opened") << "/dev/zero" << false
                                   << QStringLiteral("デバイスはレシピファイルとして開けません。");
    QTest::newRow("folder imported") << "folder" << true
                                     << QStringLiteral(
                                            "folder からは取り込めませんでした。\nファイルではなくフォルダーです。");
    QTest::newRow("FIFO imported")
        << "p.fifo" << true
        << QStringLiteral("p.fifo からは取り込めませんでした。\nファイルではなく名前付きパイプ（FIFO）です。");
    QTest::newRow("device imported") << "/dev/zero" << true
                                     << QStringLiteral(
                                            "zero からは取り込めませんでした。\nファイルではなくデバイスです。");
}

void TestBadInput::refusesWhatIsNoFile()
{
    QFETCH(QString, file);
    QFETCH(bool, imported);
    QFETCH(QString, message);
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("p.fifo"))).constData(), 0600), 0);
    const QString chosen = file.startsWith(QLatin1Char('/')) ? file : path(file);
    const FifoWatchdog watchdog(path(QStringLiteral("p.fifo")));

    if (imported) {
        const QString recipes = writeRecipeFile(path(QStringLiteral("r.zlr")), 2);
        open(recipes);
        dialogs_->replies << chosen;
        trigger(objname::editor::ImportWeb);
        QCOMPARE(messages_->texts(), QStringList{message});
        QCOMPARE(headerCount(recipes), 2);
        QCOMPARE(window_->session().store().RecordCount(), 2);
    } else {
        open(chosen);
        QCOMPARE(messages_->texts(), QStringList{message});
        QVERIFY(!window_->session().store().isOpen());
    }
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
