// Every write path of both programs against the three faults a user meets: a file that can
// only be read, a full device (the file-size limit), and a folder that cannot be written.
// Each either works or is reported, the program goes on, and the file keeps what it held.
#include "backup/backup_messages.h"
#include "backup/backupwindow.h"
#include "backup/componentbinding.h"
#include "backup/restorewindow.h"
#include "editor/mainwindow.h"
#include "editor/messages.h"
#include "platform/objectnames.h"
#include "startup/startup.h"
#include "store/recipe_file.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

using namespace testsupport;

namespace
{

enum class Fault { ReadOnlyFile, FileSizeLimit, FolderNotWritable };

void chmodPath(const QString& path, mode_t mode)
{
    ::chmod(QFile::encodeName(path).constData(), mode);
}

} // namespace

class TestFaultMatrix : public QObject, public TemporaryFolder
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { componentbinding::setFolderForTests({}); }
    void init();
    void cleanup();

    void editorWrites_data();
    void editorWrites();
    void backupWrites_data();
    void backupWrites();

private:
    QStringList entries() const { return QDir(path("data")).entryList(QDir::Files | QDir::Hidden); }
    // Puts the fault in place around fn: permissions for the folder and file, the user, the limit.
    bool underFault(Fault fault, const QString& file, const std::function<void()>& fn);

    // The backup component and the fixtures, where "nobody" can reach them wherever the build is.
    std::unique_ptr<QTemporaryDir> shared_;
    std::unique_ptr<MessageRecorder> messages_;
    std::unique_ptr<FileDialogScript> dialogs_;
};

void TestFaultMatrix::initTestCase()
{
    zelmora::ignoreFileSizeSignal();
    // The tool loads its component only when the first backup runs, here as "nobody".
    shared_ = sharedFolder();
    QVERIFY(!shareCopy(componentbinding::libraryPath(), shared_->path()).isEmpty());
    componentbinding::setFolderForTests(shared_->path());
}

void TestFaultMatrix::init()
{
    makeFolder(shared_->path());
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("data")));
    shareWithEveryone(dir_->path());
    messages_ = std::make_unique<MessageRecorder>();
    dialogs_ = std::make_unique<FileDialogScript>();
}

void TestFaultMatrix::cleanup()
{
    chmodPath(path("data"), 0755);
    dialogs_.reset();
    messages_.reset();
    removeFolder();
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

bool TestFaultMatrix::underFault(Fault fault, const QString& file, const std::function<void()>& fn)
{
    switch (fault) {
    case Fault::ReadOnlyFile:
        chmodPath(path("data"), 0777); // only the file's own permission protects it
        if (QFile::exists(file))
            chmodPath(file, 0444);
        return asUnprivileged(fn);
    case Fault::FileSizeLimit: {
        // Room for what is there and part of one more slot: a growing write runs out half-way.
        FileSizeLimit limit(QFileInfo(file).size() + zelmora::RECORD_LENGTH / 2);
        fn();
        return limit.isSet();
    }
    case Fault::FolderNotWritable:
        if (QFile::exists(file))
            chmodPath(file, 0666);
        chmodPath(path("data"), 0555);
        return asUnprivileged(fn);
    }
    return false;
}

void TestFaultMatrix::editorWrites_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reported"); // empty: the write needs nothing the fault takes away
    const QString write = msg::WriteFailed;
    QTest::newRow("store, read-only file") << "store" << Fault::ReadOnlyFile << write;
    QTest::newRow("store, size limit") << "store" << Fault::FileSizeLimit << QString();
    QTest::newRow("store, folder not writable") << "store" << Fault::FolderNotWritable << QString();
    QTest::newRow("append, read-only file") << "append" << Fault::ReadOnlyFile << write;
    QTest::newRow("append, size limit") << "append" << Fault::FileSizeLimit << write;
    QTest::newRow("append, folder not writable") << "append" << Fault::FolderNotWritable << QString();
    QTest::newRow("delete, read-only file") << "delete" << Fault::ReadOnlyFile << write;
    QTest::newRow("delete, size limit") << "delete" << Fault::FileSizeLimit << QString();
    QTest::newRow("delete, folder not writable") << "delete" << Fault::FolderNotWritable << QString();
    // Nothing can have changed in a file opened for reading: the commit only closes it.
    QTest::newRow("commit, read-only file") << "commit" << Fault::ReadOnlyFile << QString();
    QTest::newRow("commit, size limit") << "commit" << Fault::FileSizeLimit << QString();
    QTest::newRow("commit, folder not writable") << "commit" << Fault::FolderNotWritable << QString();
    QTest::newRow("new file, folder not writable") << "new" << Fault::FolderNotWritable << msg::OpenFailed;
}

void TestFaultMatrix::editorWrites()
{
    QFETCH(QString, operation);
    QFETCH(Fault, fault);
    QFETCH(QString, reported);
    const QString file = writeRecipeFile(path("data/recipes.zlr"), 5);
    const QString created = path("data/new.zlr");
    chmodPath(file, 0644);
    const QByteArray before = fileBytes(file);
    const QStringList entriesBefore = entries();

    MainWindow window;
    window.show();
    auto child = [&](const char* name) { return window.findChild<QObject*>(QString::fromLatin1(name)); };
    auto setName = [&](const QString& t) { qobject_cast<QLineEdit*>(child(objname::editor::DishName))->setText(t); };
    auto click = [&](const char* b) { qobject_cast<QPushButton*>(child(b))->click(); };
    auto trigger = [&](const char* a) { qobject_cast<QAction*>(child(a))->trigger(); };

    int countAfter = 5;
    QVERIFY(underFault(fault, file, [&] {
        dialogs_->replies << file;
        trigger(objname::editor::Open);
        if (operation == QLatin1String("store")) {
            window.session().GetRecord(2);
            setName(QStringLiteral("変更"));
            click(objname::editor::StoreButton);
        } else if (operation == QLatin1String("append")) {
            trigger(objname::editor::NewData);
            setName(QStringLiteral("追加"));
            click(objname::editor::StoreButton);
            countAfter = 6;
        } else if (operation == QLatin1String("delete")) {
            window.session().GetRecord(2);
            whenModal(objname::DeleteDialog, [](QWidget* modal) {
                modal->findChild<QPushButton*>(objname::deleteDialog::DeleteButton)->click();
            });
            trigger(objname::editor::Delete);
            countAfter = 4;
        } else if (operation == QLatin1String("commit")) {
            // A count for the header to take. Under a read-only file the delete fails and says
            // so; only what the exit reports is checked below.
            const qsizetype before = messages_->shown.size();
            window.session().store().DeleteRecord(5);
            messages_->shown.resize(before);
            messages_->defaultAnswer = platform::AnswerYes;
            trigger(objname::editor::Exit);
            countAfter = 4;
        } else if (operation == QLatin1String("new")) {
            dialogs_->replies << created;
            trigger(objname::editor::NewFile);
        }
    }));

    // Reported in the editor's words, or not at all (the commands' own questions aside).
    QCOMPARE(messages_->texts().filter(QRegularExpression(QStringLiteral("[^？]$"))),
             reported.isEmpty() ? QStringList() : QStringList{reported});
    if (operation != QLatin1String("commit"))
        QVERIFY(window.isVisible()); // the editor goes on
    if (!reported.isEmpty() || fault == Fault::ReadOnlyFile) {
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(entries(), entriesBefore);
        if (operation == QLatin1String("store") || operation == QLatin1String("append")) {
            // The edit stays on screen for another try.
            QCOMPARE(qobject_cast<QLineEdit*>(child(objname::editor::DishName))->text(),
                     operation == QLatin1String("store") ? QStringLiteral("変更") : QStringLiteral("追加"));
            QVERIFY(window.session().Modified());
        }
        if (operation != QLatin1String("new") && operation != QLatin1String("commit"))
            QCOMPARE(window.session().store().RecordCount(), 5);
        return;
    }
    // The fault did not bite: the write went through whole.
    window.session().store().CommitRecipeFile();
    QCOMPARE(headerCount(file), countAfter);
    zelmora::RecipeFile reread;
    QVERIFY(reread.openForReading(file));
    zelmora::RecipeRecord r;
    QVERIFY(reread.readRecord(2, r));
    QCOMPARE(zelmora::trimTrailingSpaces(r.DishName), operation == QLatin1String("store")    ? QStringLiteral("変更")
                                                      : operation == QLatin1String("delete") ? QStringLiteral("料理3")
                                                                                             : QStringLiteral("料理2"));
    QCOMPARE(entries(), entriesBefore);
}

void TestFaultMatrix::backupWrites_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QString>("reported");
    for (bool restore : {false, true}) {
        const char* op = restore ? "restore" : "backup";
        QTest::addRow("%s, read-only target", op)
            << restore << Fault::ReadOnlyFile << true << backupmsg::TargetUnwritable;
        QTest::addRow("%s, size limit", op) << restore << Fault::FileSizeLimit << true << backupmsg::DiskFull;
        QTest::addRow("%s, size limit, new target", op)
            << restore << Fault::FileSizeLimit << false << backupmsg::DiskFull;
        // A writable target in a folder that cannot take the temporary file: the folder is named.
        QTest::addRow("%s, folder not writable", op)
            << restore << Fault::FolderNotWritable << true << backupmsg::FolderUnwritable;
        QTest::addRow("%s, folder not writable, new target", op)
            << restore << Fault::FolderNotWritable << false << backupmsg::FolderUnwritable;
    }
}

void TestFaultMatrix::backupWrites()
{
    QFETCH(bool, restore);
    QFETCH(Fault, fault);
    QFETCH(bool, targetExists);
    QFETCH(QString, reported);
    const QString source = writeRecipeFile(path(restore ? "source.zlb" : "source.zlr"), 6);
    shareWithEveryone(source);
    const QString target = path(restore ? "data/recipes.zlr" : "data/backup.zlb");
    if (targetExists)
        writeRecipeFile(target, 2);
    const QByteArray before = fileBytes(target);
    const QStringList entriesBefore = entries();

    BackupWindow window;
    window.show();
    QWidget* form = &window;
    if (restore) {
        window.findChild<QPushButton*>(objname::backupWindow::RestoreButton)->click();
        form = window.restoreWindow();
    }
    form->findChild<QLineEdit*>(objname::backupTool::Source)->setText(source);
    form->findChild<QLineEdit*>(objname::backupTool::Target)->setText(target);
    QVERIFY(underFault(fault, target, [&] {
        form->findChild<QPushButton*>(QString::fromLatin1(restore ? objname::restoreWindow::RestoreButton
                                                                  : objname::backupWindow::MakeButton))
            ->click();
    }));

    QCOMPARE(messages_->texts(), QStringList{reported.arg(fault == Fault::FolderNotWritable ? path("data") : target)});
    QCOMPARE(messages_->shown.at(0).title, backupmsg::Title);
    QCOMPARE(messages_->shown.at(0).style, int(platform::Exclamation));
    // Nothing half-copied: the old target whole, or still no target; no stray temporary.
    QCOMPARE(fileBytes(target), before);
    QCOMPARE(QFile::exists(target), targetExists);
    QCOMPARE(entries(), entriesBefore);
    // The tool goes on, the paths still typed in for another try.
    QTest::qWait(0);
    QVERIFY(form->isVisible());
    QCOMPARE(form->findChild<QLineEdit*>(objname::backupTool::Target)->text(), target);
    chmodPath(path("data"), 0755);
    form->findChild<QPushButton*>(
            QString::fromLatin1(restore ? objname::restoreWindow::RestoreButton : objname::backupWindow::MakeButton))
        ->click();
    QCOMPARE(fileBytes(target), fileBytes(source));
}

QTEST_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
