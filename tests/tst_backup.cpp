// The backup tool's windows: layout, the checks before the component is called, what reaches
// the component, the file dialogs, and the life of the restore window.
#include "backup/backup_messages.h"
#include "backup/backupwindow.h"
#include "backup/component/backup_api.h"
#include "backup/restorewindow.h"
#include "platform/filesearch.h"
#include "platform/objectnames.h"
#include "platform/twips.h"
#include "startup/startup.h"
#include "store/recipe_file.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

using namespace testsupport;

// Qt Test case for the backup and restore windows. Each test function runs between init and
// cleanup, so every row starts with a new folder, a new message recorder, a new dialog script and
// a newly shown BackupWindow.
class TestBackup : public QObject, public TemporaryFolder
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test function, unlike init, which runs before every test function
    // and every data row.
    void initTestCase() { zelmora::ignoreFileSizeSignal(); }
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void tabOrderAndFocus();
    void existenceTest_data();
    void existenceTest();
    void refusedBeforeComponent_data();
    void refusedBeforeComponent();
    void backupKeepsPathsSilently();
    void wildcardSourceReachesComponentAsTyped();
    void emptyTargetPassedOnAndReported();
    void cancelledDialogGivesLastName_data();
    void cancelledDialogGivesLastName();
    void oneRestoreWindowReopenedEmpty();
    void restoreClosesWindowOnlyOnSuccess();
    void quitEndsAtOnce();
    void closeBoxLeavesRestoreRunning();
    void realDialogs();

private:
    // Searches all descendants by object name. A missing name calls qFatal, which stops the whole
    // run at the lookup instead of letting a test dereference a null pointer.
    template <typename T> static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }
    // Sends a real press and release through QTest, so the button's clicked handler runs,
    // including any scripted dialog or recorded message, before this call returns.
    static void click(QWidget* w, const char* button)
    {
        QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
    }
    // Both windows name their two path boxes alike, so this fills Source and Target on either
    // window.
    static void setTexts(QWidget* w, const QString& t1, const QString& t2)
    {
        child<QLineEdit>(w, objname::backupTool::Source)->setText(t1);
        child<QLineEdit>(w, objname::backupTool::Target)->setText(t2);
    }
    static QString text(QWidget* w, const char* name) { return child<QLineEdit>(w, name)->text(); }
    // Clicks the main window's restore button and returns whatever the main window reports as its
    // restore window afterwards. While that window lives, a repeated call returns the same object.
    RestoreWindow* openRestore()
    {
        click(window_.get(), objname::backupWindow::RestoreButton);
        return window_->restoreWindow();
    }
    // Runs the event loop as the program would, with a guard against a loop that never ends.
    int exec(const std::function<void()>& first);

    // Collects each message the windows show: text, title and style. It is created before the
    // window and destroyed after it.
    std::unique_ptr<MessageRecorder> messages_;
    // Holds scripted replies, used in order, where std::nullopt stands for a cancel. Every dialog
    // request is recorded in calls.
    std::unique_ptr<FileDialogScript> dialogs_;
    // The main window under test. It is held here so cleanup can destroy it before the fakes it
    // used.
    std::unique_ptr<BackupWindow> window_;
};

void TestBackup::init()
{
    // The folder and both fakes exist before the window is created and shown.
    makeFolder();
    messages_ = std::make_unique<MessageRecorder>();
    dialogs_ = std::make_unique<FileDialogScript>();
    window_ = std::make_unique<BackupWindow>();
    window_->show();
}

void TestBackup::cleanup()
{
    // The window goes first. QTRY_VERIFY then keeps processing events, for up to its default
    // timeout, until no top-level widget is left, which also covers a restore window deleted later
    // in the loop. The folder is removed last.
    window_.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    dialogs_.reset();
    messages_.reset();
    removeFolder();
}

int TestBackup::exec(const std::function<void()>& first)
{
    // The guard is local, so it is destroyed on return and cannot fire during a later test.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    // Queued with a zero delay so that first runs only once exec has started the loop.
    // QCoreApplication::exit does nothing while no loop runs, so a quit issued earlier would be
    // lost.
    QTimer::singleShot(0, this, first);
    return QCoreApplication::exec();
}

void TestBackup::layout_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    // Each row gives left, top, width and height in twips. The row name joins the window's object
    // name with the control's. text is the expected caption, and it is empty for line edits.
    auto row = [](bool restore, const char* name, int l, int t, int w, int h, const QString& text) {
        QTest::addRow("%s %s", restore ? objname::RestoreWindow : objname::BackupWindow, name)
            << restore << QString::fromLatin1(name) << QRect(l, t, w, h) << text;
    };
    row(false, objname::backupTool::SourceLabel, 120, 120, 2652, 252, QStringLiteral("もとになるファイルのパス"));
    row(false, objname::backupTool::Source, 240, 360, 4452, 372, QString());
    row(false, objname::backupTool::SourceButton, 4800, 360, 972, 372, QStringLiteral("参照"));
    row(false, objname::backupTool::TargetLabel, 120, 840, 4452, 252,
        QStringLiteral("作成するバックアップファイルのファイル名、パス"));
    row(false, objname::backupTool::Target, 240, 1080, 4452, 372, QString());
    row(false, objname::backupTool::TargetButton, 4800, 1080, 972, 372, QStringLiteral("設定"));
    row(false, objname::backupWindow::MakeButton, 360, 2040, 1332, 492, QStringLiteral("作成"));
    row(false, objname::backupWindow::RestoreButton, 2160, 2040, 1212, 492, QStringLiteral("復元"));
    row(false, objname::backupWindow::QuitButton, 3840, 2040, 1092, 492, QStringLiteral("終了"));
    row(true, objname::backupTool::SourceLabel, 120, 120, 2772, 252, QStringLiteral("もとになるファイルのパス"));
    row(true, objname::backupTool::Source, 120, 480, 4212, 372, QString());
    row(true, objname::backupTool::SourceButton, 4560, 480, 972, 372, QStringLiteral("参照"));
    row(true, objname::backupTool::TargetLabel, 120, 1080, 2892, 252, QStringLiteral("復元するファイルのファイル名"));
    row(true, objname::backupTool::Target, 120, 1440, 4212, 372, QString());
    row(true, objname::backupTool::TargetButton, 4560, 1440, 972, 372, QStringLiteral("設定"));
    row(true, objname::restoreWindow::RestoreButton, 1320, 2160, 1092, 372, QStringLiteral("復元"));
    row(true, objname::restoreWindow::CancelButton, 2880, 2160, 1212, 372, QStringLiteral("キャンセル"));
}

void TestBackup::layout()
{
    QFETCH(bool, restore);
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    // Restore rows open the restore window first. The static_cast gives both branches of the
    // conditional one type.
    QWidget* form = restore ? static_cast<QWidget*>(openRestore()) : window_.get();
    QCOMPARE(form->objectName(),
             restore ? QString::fromLatin1(objname::RestoreWindow) : QString::fromLatin1(objname::BackupWindow));
    QCOMPARE(form->windowTitle(), restore ? QStringLiteral("Undo File") : QStringLiteral("Back Up"));
    QVERIFY(!form->windowIcon().isNull());
    QVERIFY(!form->parentWidget()); // its own task-bar entry
    // Both windows are 5808 by 2724 twips. The main window is placed at (1992, 3060) and the
    // restore window at (1560, 1524). Each is converted for the form itself.
    const QRect place =
        restore ? platform::twipsRect(1560, 1524, 5808, 2724, form) : platform::twipsRect(1992, 3060, 5808, 2724, form);
    QCOMPARE(form->size(), place.size());
    QCOMPARE(form->pos(), place.topLeft());

    QWidget* w = child<QWidget>(form, name.toLatin1().constData());
    // Each control's twips are converted for that control. For example, the main window's Source
    // row expects the rectangle from (240, 360, 4452, 372).
    QCOMPARE(w->geometry(), platform::twipsRect(twips.x(), twips.y(), twips.width(), twips.height(), w));
    if (auto* label = qobject_cast<QLabel*>(w))
        QCOMPARE(label->text(), text);
    if (auto* box = qobject_cast<QLineEdit*>(w)) {
        QCOMPARE(box->text(), QString());
        // int's maximum, which is above QLineEdit's default limit of 32767, so long paths are
        // never cut.
        QCOMPARE(box->maxLength(), std::numeric_limits<int>::max());
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        QCOMPARE(button->text(), text);
        // No button is marked default or auto-default.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
}

void TestBackup::tabOrderAndFocus()
{
    // Walks nextInFocusChain from Source until it comes back to Source. Only widgets that accept
    // Tab focus are kept, so labels and the window itself drop out.
    auto chain = [](QWidget* form) {
        QStringList names;
        QWidget* w = form->findChild<QLineEdit*>(objname::backupTool::Source);
        do {
            if (w->focusPolicy() & Qt::TabFocus)
                names << w->objectName();
            w = w->nextInFocusChain();
        } while (w != form->findChild<QLineEdit*>(objname::backupTool::Source));
        return names;
    };
    QCOMPARE(chain(window_.get()),
             QStringList({objname::backupTool::Source, objname::backupTool::SourceButton, objname::backupTool::Target,
                          objname::backupTool::TargetButton, objname::backupWindow::MakeButton,
                          objname::backupWindow::RestoreButton, objname::backupWindow::QuitButton}));
    QCOMPARE(window_->focusWidget()->objectName(), QString::fromLatin1(objname::backupTool::Source));
    RestoreWindow* restore = openRestore();
    // Unlike the main window, the restore window puts both boxes before both browse buttons.
    QCOMPARE(chain(restore),
             QStringList({objname::backupTool::Source, objname::backupTool::Target, objname::backupTool::SourceButton,
                          objname::backupTool::TargetButton, objname::restoreWindow::RestoreButton,
                          objname::restoreWindow::CancelButton}));
    QCOMPARE(restore->focusWidget()->objectName(), QString::fromLatin1(objname::backupTool::Source));
}

// A name is found only when it is, or matches, a regular file that is not hidden. A link to a file
// counts, and a hidden folder on the way is allowed. * and ? are wildcards, while brackets are
// matched literally.
void TestBackup::existenceTest_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("found");
    QTest::newRow("ordinary file") << "a.zlr" << true;
    QTest::newRow("missing file") << "b.zlr" << false;
    QTest::newRow("folder") << "folder.zlr" << false;
    QTest::newRow("hidden file") << ".hidden.zlr" << false;
    QTest::newRow("file in a hidden folder") << ".store/c.zlr" << true;
    QTest::newRow("link to a file") << "link.zlr" << true;
    QTest::newRow("fifo") << "fifo.zlr" << false;
    QTest::newRow("star matches a file") << "*.zlr" << true;
    QTest::newRow("question mark matches a file") << "?.zlr" << true;
    QTest::newRow("star matches only a folder") << "fold*" << false;
    QTest::newRow("star matches only a hidden file") << "*.hid" << false;
    QTest::newRow("brackets are plain characters") << "r[1].zlr" << true;
    QTest::newRow("brackets are no character class") << "r1.zlr" << false;
    QTest::newRow("trailing slash") << "folder.zlr/" << false;
}

void TestBackup::existenceTest()
{
    QFETCH(QString, pattern);
    QFETCH(bool, found);
    // The whole set of files is rebuilt for every row, inside the folder that init makes new each
    // time.
    QDir d(dir_->path());
    writeRecipeFile(path("a.zlr"), 1);
    writeRecipeFile(path(".hidden.zlr"), 1);
    // The only name that "*.hid" can match, and it is hidden, so that row expects no match.
    writeRecipeFile(path(".x.hid"), 1);
    // "r[1].zlr" exists and "r1.zlr" does not, so the two bracket rows can tell a literal match
    // from a character class.
    writeRecipeFile(path("r[1].zlr"), 1);
    d.mkdir("folder.zlr");
    d.mkdir(".store");
    writeRecipeFile(path(".store/c.zlr"), 1);
    QFile::link(path("a.zlr"), path("link.zlr"));
    // mkfifo's result is compared with 0, so a fifo that could not be made fails the row instead
    // of quietly testing a missing name.
    QCOMPARE(::mkfifo(QFile::encodeName(path("fifo.zlr")).constData(), 0600), 0);
    QCOMPARE(platform::fileExists(path(pattern)), found);
}

void TestBackup::refusedBeforeComponent_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // Shared by most rows. Each row picks the refusal its pair of boxes should produce.
    const QString t = backupmsg::Title;
    QTest::newRow("backup, both empty") << false << ""
                                        << "" << backupmsg::NoNames << t;
    QTest::newRow("backup, source empty") << false << ""
                                          << "x.zlb" << backupmsg::NoBackupName << t;
    QTest::newRow("backup, folder") << false << "folder"
                                    << "x.zlb" << backupmsg::NotFound << t;
    QTest::newRow("backup, hidden file") << false << ".a.zlr"
                                         << "x.zlb" << backupmsg::NotFound << t;
    QTest::newRow("backup, wildcard without match") << false << "*.zlr"
                                                    << "x.zlb" << backupmsg::NotFound << t;
    QTest::newRow("restore, both empty") << true << ""
                                         << "" << backupmsg::NothingChosen << t;
    QTest::newRow("restore, source empty") << true << ""
                                           << "x.zlr" << backupmsg::NoRestoreName << QStringLiteral("back Up");
    // The source is a folder and the target is empty, yet the expected refusal is NotFound, so the
    // source check is reported first.
    QTest::newRow("restore, folder") << true << "folder"
                                     << "" << backupmsg::NotFound << t;
    QTest::newRow("restore, missing") << true << "x.zlb"
                                      << "y.zlr" << backupmsg::NotFound << t;
}

void TestBackup::refusedBeforeComponent()
{
    QFETCH(bool, restore);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QDir(dir_->path()).mkdir("folder");
    writeRecipeFile(path(".a.zlr"), 1);
    // Empty boxes stay empty instead of turning into the folder's own path.
    const QString from = source.isEmpty() ? source : path(source);
    const QString to = target.isEmpty() ? target : path(target);
    QWidget* form = restore ? static_cast<QWidget*>(openRestore()) : window_.get();
    setTexts(form, from, to);
    // The listing includes hidden entries, so it also shows a refusal that wrote a hidden file.
    const QStringList before = QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden);

    click(form, restore ? objname::restoreWindow::RestoreButton : objname::backupWindow::MakeButton);
    // Exactly one message per refusal, each with style value 48.
    QCOMPARE(messages_->shown.size(), 1);
    QCOMPARE(messages_->shown.at(0).text, message);
    QCOMPARE(messages_->shown.at(0).style, 48);
    QCOMPARE(messages_->shown.at(0).title, title);
    // Nothing created or called, no file touched, both boxes as they were.
    QVERIFY(restore ? !window_->restoreWindow()->Copy() : !window_->Copy());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    QCOMPARE(text(form, objname::backupTool::Source), from);
    QCOMPARE(text(form, objname::backupTool::Target), to);
    // A refusal leaves the restore window open.
    if (restore)
        QVERIFY(window_->restoreWindow());
}

void TestBackup::backupKeepsPathsSilently()
{
    // The last argument of writeRecipeFile is the count that headerCount later reads back, here 3.
    const QString source = writeRecipeFile(path("r.zlr"), 3);
    const QString target = path("r.zlb");
    setTexts(window_.get(), source, target);
    click(window_.get(), objname::backupWindow::MakeButton);
    QVERIFY(messages_->shown.isEmpty());
    // A successful backup shows no message and gives a byte-for-byte copy.
    QCOMPARE(fileBytes(target), fileBytes(source));
    QCOMPARE(text(window_.get(), objname::backupTool::Source), source);
    QCOMPARE(text(window_.get(), objname::backupTool::Target), target);

    // The window keeps its component for the next backup, which copies the current file.
    QObject* first = window_->Copy();
    QVERIFY(first);
    // Rewrites the source with 5, so the check below shows that the second backup read the new
    // file and reused the same component object.
    writeRecipeFile(source, 5);
    click(window_.get(), objname::backupWindow::MakeButton);
    QCOMPARE(window_->Copy(), first);
    QCOMPARE(headerCount(target), 5);
}

void TestBackup::wildcardSourceReachesComponentAsTyped()
{
    // "only.zlr" is the single match, so the window's own existence check lets "*.zlr" through.
    writeRecipeFile(path("only.zlr"), 1);
    const QString typed = path("*.zlr");
    setTexts(window_.get(), typed, path("w.zlb"));
    click(window_.get(), objname::backupWindow::MakeButton);
    QVERIFY(window_->Copy());
    // The window stores the pattern in BackupFrom exactly as typed, without putting the matched
    // name in its place.
    QCOMPARE(window_->Copy()->property(backupapi::BackupFrom).toString(), typed);
    // The component takes the name literally and finds no such file.
    QCOMPARE(messages_->texts(), QStringList(backupmsg::SourceUnreadable.arg(typed)));
    QCOMPARE(messages_->shown.at(0).style, 48);
    QVERIFY(!QFile::exists(path("w.zlb")));
}

void TestBackup::emptyTargetPassedOnAndReported()
{
    // Only an empty source is refused before the component, so an empty target still reaches it.
    const QString source = writeRecipeFile(path("r.zlr"), 1);
    setTexts(window_.get(), source, QString());
    click(window_.get(), objname::backupWindow::MakeButton);
    QVERIFY(window_->Copy());
    QCOMPARE(window_->Copy()->property(backupapi::BackupFrom).toString(), source);
    // BackupTo arrives empty, and the component's NoTarget report is the only message.
    QCOMPARE(window_->Copy()->property(backupapi::BackupTo).toString(), QString());
    QCOMPARE(messages_->shown.size(), 1);
    QCOMPARE(messages_->shown.at(0).text, backupmsg::NoTarget);
    QCOMPARE(messages_->shown.at(0).title, backupmsg::Title);
    QCOMPARE(messages_->shown.at(0).style, 48);
}

void TestBackup::cancelledDialogGivesLastName_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("firstFilter");
    QTest::addColumn<QString>("secondFilter");
    // The filters use the "description|pattern" form. The two windows swap them: the backup window
    // opens .zlr and saves .zlb, and the restore window does the reverse.
    const QString zlr = QStringLiteral("ゼルモラデータファイル(*.zlr)|*.zlr");
    const QString zlb = QStringLiteral("ゼルモラバックアップ(*.zlb)|*.zlb");
    QTest::newRow("backup window") << false << zlr << zlb;
    QTest::newRow("restore window") << true << zlb << zlr;
}

void TestBackup::cancelledDialogGivesLastName()
{
    QFETCH(bool, restore);
    QFETCH(QString, firstFilter);
    QFETCH(QString, secondFilter);
    QWidget* form = restore ? static_cast<QWidget*>(openRestore()) : window_.get();
    setTexts(form, QStringLiteral("typed 1"), QStringLiteral("typed 2"));

    // Nothing reported yet: a cancel empties the box.
    dialogs_->replies << std::nullopt;
    click(form, objname::backupTool::TargetButton);
    QCOMPARE(text(form, objname::backupTool::Target), QString());

    const QString chosen = path("レシピ");
    // The Source dialog returns chosen, and the Target dialog is then cancelled. A cancel gives
    // the last name a dialog returned, so Target shows chosen too.
    dialogs_->replies << chosen << std::nullopt;
    click(form, objname::backupTool::SourceButton);
    click(form, objname::backupTool::TargetButton);
    QCOMPARE(text(form, objname::backupTool::Source), chosen);
    QCOMPARE(text(form, objname::backupTool::Target), chosen); // no extension added either

    // Call 0 is the first cancelled save, call 1 is the open and call 2 is the second save.
    QCOMPARE(dialogs_->calls.size(), 3);
    const auto& open = dialogs_->calls.at(1);
    const auto& save = dialogs_->calls.at(2);
    QCOMPARE(open.filter, firstFilter);
    QCOMPARE(save.filter, secondFilter);
    QVERIFY(!open.save);
    QVERIFY(save.save);
    QCOMPARE(open.filterIndex, 0);
    QCOMPARE(save.filterIndex, 0);
    // A flags value of 0 here is what rules out an overwrite question.
    QCOMPARE(save.flags, 0); // no overwrite question
}

void TestBackup::oneRestoreWindowReopenedEmpty()
{
    RestoreWindow* first = openRestore();
    QVERIFY(first && first->isVisible());
    setTexts(first, path("a.zlb"), path("a.zlr"));
    // Picking a name through the dialog replaces the typed source, and the target keeps its typed
    // path.
    dialogs_->replies << path("chosen.zlb");
    click(first, objname::backupTool::SourceButton);
    first->showMinimized();

    // A second click returns the same window and brings it back from minimized. Only two top-level
    // windows exist.
    QCOMPARE(openRestore(), first);
    QCOMPARE(QApplication::topLevelWidgets().size(), 2);
    QVERIFY(first->isVisible() && !first->isMinimized());
    QCOMPARE(text(first, objname::backupTool::Source), path("chosen.zlb"));
    QCOMPARE(text(first, objname::backupTool::Target), path("a.zlr"));
    QVERIFY(window_->isVisible()); // usable beside it

    // The QPointer turns null once the window is deleted. QTRY_VERIFY keeps processing events, so
    // a deletion done later in the loop is waited for.
    QPointer<RestoreWindow> closed = first;
    click(first, objname::backupWindow::RestoreButton);
    QTRY_VERIFY(!closed);
    // After the old window is gone, a new one starts with empty boxes, an empty dialog file name
    // and no component object.
    RestoreWindow* second = openRestore();
    QCOMPARE(text(second, objname::backupTool::Source), QString());
    QCOMPARE(text(second, objname::backupTool::Target), QString());
    QCOMPARE(second->CommonDialog1()->fileName(), QString());
    QVERIFY(!second->Copy());
}

void TestBackup::restoreClosesWindowOnlyOnSuccess()
{
    const QString backup = writeRecipeFile(path("b.zlb"), 4);
    const QString target = writeRecipeFile(path("t.zlr"), 1);
    const QByteArray old = fileBytes(target);
    // The main window's own paths, checked at the end to show that a restore does not touch them.
    setTexts(window_.get(), path("keep 1"), path("keep 2"));
    QPointer<RestoreWindow> restore = openRestore();
    setTexts(restore, backup, target);

    // The editor holds the file: refused, reported, the window stays with its paths.
    {
        // The editor holds the target open only inside this block, so only the first restore click
        // meets the file in use.
        zelmora::RecipeFile editor;
        QVERIFY(editor.open(target));
        click(restore, objname::restoreWindow::RestoreButton);
    }
    // The in-use refusal names the target, and the target's bytes stay as they were.
    QCOMPARE(messages_->texts(), QStringList(backupmsg::InUse.arg(target)));
    QCOMPARE(messages_->shown.at(0).title, backupmsg::Title);
    QCOMPARE(fileBytes(target), old);
    // Processes pending events, so a queued close would already have happened before the
    // visibility check.
    QTest::qWait(0);
    QVERIFY(restore && restore->isVisible());
    QCOMPARE(text(restore, objname::backupTool::Target), target);

    click(restore, objname::restoreWindow::RestoreButton);
    // The successful restore adds no message to the one recorded before.
    QCOMPARE(messages_->shown.size(), 1);
    QCOMPARE(fileBytes(target), fileBytes(backup));
    // The window goes away only after this successful restore.
    QTRY_VERIFY(!restore);
    QVERIFY(window_->isVisible());
    QCOMPARE(text(window_.get(), objname::backupTool::Source), path("keep 1"));
    QCOMPARE(text(window_.get(), objname::backupTool::Target), path("keep 2"));
}

void TestBackup::quitEndsAtOnce()
{
    QPointer<RestoreWindow> restore = openRestore();
    // Quit is clicked with the restore window still open. The loop still ends with 0, the restore
    // window is gone and no message appears.
    const int rc = exec([&] { click(window_.get(), objname::backupWindow::QuitButton); });
    QCOMPARE(rc, 0);
    QVERIFY(!restore);
    QVERIFY(messages_->shown.isEmpty());
}

void TestBackup::closeBoxLeavesRestoreRunning()
{
    QPointer<RestoreWindow> restore = openRestore();
    bool stillRunning = false;
    // Closing the main window alone does not end the loop. Fifty milliseconds later the restore
    // window is still shown, and closing it, the last window, ends the loop with 0.
    const int rc = exec([&] {
        window_->close();
        QTimer::singleShot(50, this, [&] {
            stillRunning = restore && restore->isVisible();
            if (restore)
                restore->close();
        });
    });
    QCOMPARE(rc, 0); // ended by the restore window closing last
    QVERIFY(stillRunning);
    QTRY_VERIFY(!restore);
}

void TestBackup::realDialogs()
{
    // Qt's own file dialog answers "参照", then the real message box reports the missing file.
    dialogs_.reset();
    messages_.reset();
    const QString missing = path("missing.zlr");
    bool dialogAnswered = false;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        QCOMPARE(dialog->objectName(), QString::fromLatin1(objname::FileDialog));
        // Qt receives only the description part of the "description|pattern" filter. It reads the
        // pattern from the parentheses.
        QCOMPARE(dialog->nameFilters(), QStringList(QStringLiteral("ゼルモラデータファイル(*.zlr)")));
        dialog->selectFile(missing);
        QMetaObject::invokeMethod(dialog, "accept");
        dialogAnswered = true;
    });
    click(window_.get(), objname::backupTool::SourceButton);
    QVERIFY(dialogAnswered);
    QCOMPARE(text(window_.get(), objname::backupTool::Source), missing); // an open dialog takes a missing name

    QString shown;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        // Title and text are joined with '|' so that a single comparison checks both. The box's
        // one button is clicked to close it.
        shown = box->windowTitle() + QLatin1Char('|') + box->text();
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->buttons().size(), 1);
        box->buttons().constFirst()->click();
    });
    click(window_.get(), objname::backupWindow::MakeButton);
    QCOMPARE(shown, QStringLiteral("Back Up|指定されたファイルは見つかりません。"));
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
