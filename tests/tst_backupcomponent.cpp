// The backup component: byte-for-byte copies that leave the old target intact on any failure,
// and a backup made by the tool that the editor's store opens.
#include "backup/backupwindow.h"
#include "backup/component/backup_api.h"
#include "backup/componentbinding.h"
#include "platform/objectnames.h"
#include "startup/startup.h"
#include "store/file_copy.h"
#include "store/fileio.h"
#include "store/recipe_file.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>

using namespace testsupport;

class TestBackupComponent : public QObject, public TemporaryFolder
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { zelmora::ignoreFileSizeSignal(); }
    void init();
    void cleanup();

    void copiesByteForByte_data();
    void copiesByteForByte();
    void replacedTargetKeepsOwner();
    void privateTargetStaysPrivateWhileWritten();
    void minimalComponentIsDriven_data();
    void minimalComponentIsDriven();
    void unreadableSource_data();
    void unreadableSource();
    void unwritableTargetKeepsOldTarget_data();
    void unwritableTargetKeepsOldTarget();
    void fullDeviceKeepsOldTarget();
    void targetHeldByEditorIsRefused();
    void loadOnlyFromGivenFolder();
    void toolBackupOpensInStore();

private:
    // A recipe file with stale bytes after its last slot, which a copy must keep too.
    QString fixture(const QString& name, int count);
    // Picks the property pair by operation: MakeBackup sets BackupFrom and BackupTo, and any other
    // operation sets RestoreFrom and RestoreTo. It then invokes the slot by name and reports
    // success only when Failure reads None afterwards, so callers can still read Failure and
    // FailedPath for details.
    bool run(const char* operation, const QString& from, const QString& to);
    // Hidden names are listed too, so a leftover temporary file shows up in the count or
    // comparison even if its name starts with a dot.
    QStringList entries() const
    {
        return QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Parent of the component; copy_ does not own it, and the component goes away with this object
    // in cleanup.
    std::unique_ptr<QObject> owner_;
    QObject* copy_ = nullptr;
};

// Runs before every test function and every data row, so each row gets an empty folder and a newly
// created component.
void TestBackupComponent::init()
{
    makeFolder();
    owner_ = std::make_unique<QObject>();
    QString message;
    copy_ = componentbinding::create(owner_.get(), &message);
    // A failed load stops the test here with the loader's own message instead of crashing later on
    // a null copy_.
    QVERIFY2(copy_, qPrintable(message));
}

void TestBackupComponent::cleanup()
{
    // The component is destroyed before its folder is removed, so nothing it holds still points
    // into the folder.
    owner_.reset();
    removeFolder();
}

// Appends 13 bytes after the records, counting the NUL and 0xff explicitly because the literal
// holds a NUL. If the append cannot open the file, the fixture silently has no tail.
QString TestBackupComponent::fixture(const QString& name, int count)
{
    const QString p = writeRecipeFile(path(name), count);
    QFile f(p);
    if (f.open(QIODevice::Append))
        f.write("stale tail \x00\xff", 13);
    return p;
}

bool TestBackupComponent::run(const char* operation, const QString& from, const QString& to)
{
    // Compares the characters, not the pointers, so an operation name passed as a copied
    // QByteArray still selects the backup properties.
    const bool backup = qstrcmp(operation, backupapi::MakeBackup) == 0;
    copy_->setProperty(backup ? backupapi::BackupFrom : backupapi::RestoreFrom, from);
    copy_->setProperty(backup ? backupapi::BackupTo : backupapi::RestoreTo, to);
    // invokeMethod returns false when the component has no invokable member of that name, which
    // ends the whole run rather than just the test.
    if (!QMetaObject::invokeMethod(copy_, operation))
        qFatal("no operation %s", operation);
    return copy_->property(backupapi::Failure).toInt() == backupapi::None;
}

void TestBackupComponent::copiesByteForByte_data()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QString>("targetName");
    const QString name = QStringLiteral("コピー.zlb");
    // The longest names a file system takes (255 bytes): the temporary name must fit beside them.
    const QString longJapanese = QString(83, QChar(0x30EC)) + QStringLiteral(".zlb");  // 253 bytes
    const QString longAscii = QString(251, QLatin1Char('a')) + QStringLiteral(".zlb"); // 255 bytes
    // The rows cover both operations, with and without an existing target, plus names near the
    // 255-byte limit where a temporary name built from the target would be longest.
    QTest::newRow("backup to a new file") << QByteArray(backupapi::MakeBackup) << false << name;
    QTest::newRow("backup over an old backup") << QByteArray(backupapi::MakeBackup) << true << name;
    QTest::newRow("restore over a recipe file") << QByteArray(backupapi::RestoreBackup) << true << name;
    QTest::newRow("restore to a new file") << QByteArray(backupapi::RestoreBackup) << false << name;
    QTest::newRow("backup to a new 253-byte name") << QByteArray(backupapi::MakeBackup) << false << longJapanese;
    QTest::newRow("backup over a 253-byte name") << QByteArray(backupapi::MakeBackup) << true << longJapanese;
    QTest::newRow("restore over a 255-byte name") << QByteArray(backupapi::RestoreBackup) << true << longAscii;
}

void TestBackupComponent::copiesByteForByte()
{
    QFETCH(QByteArray, operation);
    QFETCH(bool, targetExists);
    QFETCH(QString, targetName);
    // Seven records plus the stale tail, so a copy that stopped at the last record would fail the
    // byte comparison.
    const QString source = fixture(QStringLiteral("レシピ.zlr"), 7);
    const QString target = path(targetName);
    if (targetExists) {
        writeRecipeFile(target, 2);
        // 0640 is set on the old target so that the mode check below can tell a kept mode from a
        // default one.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    }

    QVERIFY(run(operation.constData(), source, target));
    QCOMPARE(copy_->property(backupapi::Failure).toInt(), int(backupapi::None));
    QCOMPARE(fileBytes(target), fileBytes(source));
    // The two entries are the source and the target; a third would be a temporary copy left
    // behind.
    QCOMPARE(entries().size(), 2); // no temporary file left
    if (targetExists) {
        // The replaced file keeps its mode.
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        // Only the permission bits are compared; the file-type bits of st_mode are masked off.
        QCOMPARE(st.st_mode & 0777, mode_t(0640));
    }
}

void TestBackupComponent::replacedTargetKeepsOwner()
{
    // Changing a file's owner needs root, so non-root runs skip this test.
    if (::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    constexpr uid_t nobody = 65534;
    const QString source = fixture(QStringLiteral("source.zlr"), 3);
    const QString target = writeRecipeFile(path(QStringLiteral("theirs.zlb")), 1);
    const QByteArray t = QFile::encodeName(target);
    // The uid and gid are both set to 65534, and both are checked after the copy replaces the
    // file.
    QCOMPARE(::chown(t.constData(), nobody, nobody), 0);
    QCOMPARE(::chmod(t.constData(), 0600), 0);
    shareWithEveryone(dir_->path());

    QVERIFY(run(backupapi::MakeBackup, source, target));
    struct stat st;
    QCOMPARE(::stat(t.constData(), &st), 0);
    QCOMPARE(st.st_uid, nobody);
    QCOMPARE(st.st_gid, gid_t(nobody));
    // 07777 also covers the setuid, setgid and sticky bits, so none of them may be gained by the
    // replacement.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    // Its owner can still read the new contents.
    QByteArray read;
    // asUnprivileged reports whether the lambda could run. The bytes are captured by reference and
    // compared outside it, as the target's owner would see them.
    QVERIFY(asUnprivileged([&] { read = fileBytes(target); }));
    QCOMPARE(read, fileBytes(source));
}

void TestBackupComponent::privateTargetStaysPrivateWhileWritten()
{
    // Looks at the file each write goes to: the copy under its temporary name must be no
    // more readable than the file it replaces.
    struct Watch : zelmora::FileIo {
        // Bitwise OR of the permission bits of every descriptor written to, so one write through a
        // wider mode at any moment shows up in the final value.
        mode_t widest = 0;
        void look(int fd)
        {
            struct stat st;
            if (::fstat(fd, &st) == 0)
                widest |= st.st_mode & 0777;
        }
        // Both write paths are hooked, plain pwrite and copyRange, so the check holds whichever
        // one the copy uses.
        ssize_t pwrite(int fd, const void* buf, size_t len, off_t offset) override
        {
            look(fd);
            return FileIo::pwrite(fd, buf, len, offset);
        }
        ssize_t copyRange(int in, off_t inOffset, int out, off_t outOffset, size_t len) override
        {
            look(out);
            return FileIo::copyRange(in, inOffset, out, outOffset, len);
        }
    } watch;
    const QString source = fixture(QStringLiteral("source.zlr"), 3);
    const QString target = writeRecipeFile(path(QStringLiteral("private.zlb")), 1);
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));

    // The hook is global. It is removed before QVERIFY, because a failing QVERIFY returns early
    // and would otherwise leave a pointer to the stack object installed.
    zelmora::setFileIo(&watch);
    const bool copied = zelmora::copyRecipeFile(source, target);
    zelmora::setFileIo(nullptr);
    QVERIFY(copied);
    QCOMPARE(fileBytes(target), fileBytes(source));
    // Exactly 0600 also proves at least one write was seen: with no writes, widest would still be
    // 0.
    QCOMPARE(watch.widest, mode_t(0600));
}

void TestBackupComponent::minimalComponentIsDriven_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QByteArray>("operation");
    // Each row pairs the two property names with the operation that reads them, as
    // componentbinding::run is given them.
    QTest::newRow("backup") << QByteArray(backupapi::BackupFrom) << QByteArray(backupapi::BackupTo)
                            << QByteArray(backupapi::MakeBackup);
    QTest::newRow("restore") << QByteArray(backupapi::RestoreFrom) << QByteArray(backupapi::RestoreTo)
                             << QByteArray(backupapi::RestoreBackup);
}

// A component with the specified members only (no result, no failure details) is driven
// as the tool drives its own: the copy is made and the tool has nothing to report.
void TestBackupComponent::minimalComponentIsDriven()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, operation);
    QObject owner;
    QString message;
    // This overload loads from the given folder rather than the default one used in init.
    QObject* minimal = componentbinding::create(QStringLiteral(ZELMORA_MINIMAL_COMPONENT_DIR), &owner, &message);
    QVERIFY2(minimal, qPrintable(message));
    // -1 confirms the minimal component really lacks the Failure property, so the driver cannot
    // rely on it.
    QCOMPARE(minimal->metaObject()->indexOfProperty(backupapi::Failure), -1);
    const QString source = fixture(QStringLiteral("source.zlr"), 4);
    const QString target = path(QStringLiteral("target.zlb"));

    // An empty message means the driver found nothing to report.
    QCOMPARE(componentbinding::run(minimal, from.constData(), source, to.constData(), target, operation.constData()),
             QString());
    QCOMPARE(fileBytes(target), fileBytes(source));
}

void TestBackupComponent::unreadableSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("missing") << QStringLiteral("missing.zlr");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    // a.zlr exists, so a path that underwent wildcard expansion would match it instead of failing.
    QTest::newRow("wildcard taken literally") << QStringLiteral("*.zlr");
}

void TestBackupComponent::unreadableSource()
{
    QFETCH(QString, source);
    // Every row's folder holds the same things: a recipe file, a folder and a FIFO.
    fixture(QStringLiteral("a.zlr"), 1);
    QDir(dir_->path()).mkdir(QStringLiteral("folder"));
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
    // The listing is taken before the call so any new file, such as out.zlb or a temporary, makes
    // the final comparison fail.
    const QStringList before = entries();

    QVERIFY(!run(backupapi::MakeBackup, path(source), path(QStringLiteral("out.zlb"))));
    QCOMPARE(copy_->property(backupapi::Failure).toInt(), int(backupapi::SourceUnreadable));
    QCOMPARE(copy_->property(backupapi::FailedPath).toString(), path(source));
    QCOMPARE(entries(), before);
}

void TestBackupComponent::unwritableTargetKeepsOldTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<int>("failure");
    // The permission rows run unprivileged because root is not stopped by file or folder
    // permissions.
    QTest::newRow("folder not writable") << QStringLiteral("old.zlr") << true << int(backupapi::FolderUnwritable);
    QTest::newRow("read-only file") << QStringLiteral("readonly.zlr") << true << int(backupapi::TargetUnwritable);
    QTest::newRow("target is a folder") << QStringLiteral("folder") << false << int(backupapi::TargetUnwritable);
    QTest::newRow("missing folder") << QStringLiteral("nowhere/x.zlr") << false << int(backupapi::TargetUnwritable);
    // An empty path is reported as NoTarget, and FailedPath is compared against that same empty
    // string.
    QTest::newRow("empty target") << QString() << false << int(backupapi::NoTarget);
}

void TestBackupComponent::unwritableTargetKeepsOldTarget()
{
    QFETCH(QString, target);
    QFETCH(bool, unprivileged);
    QFETCH(int, failure);
    const QString source = fixture(QStringLiteral("new.zlb"), 5);
    // old.zlr is both the target of the first row and the bytes every row must leave unchanged.
    const QString old = writeRecipeFile(path(QStringLiteral("old.zlr")), 2);
    const QByteArray oldBytes = fileBytes(old);
    QDir(dir_->path()).mkdir(QStringLiteral("folder"));
    // A read-only file in a folder everyone may write: only its own permission protects it.
    QDir(dir_->path()).mkdir(QStringLiteral("open"));
    const QString readOnly = path(QStringLiteral("open/readonly.zlr"));
    QFile::copy(old, readOnly);
    ::chmod(QFile::encodeName(path(QStringLiteral("open"))).constData(), 0777);
    shareWithEveryone(source);
    // Only the target's own permissions keep it from being written, not the folder's.
    ::chmod(QFile::encodeName(old).constData(), 0666);
    ::chmod(QFile::encodeName(dir_->path()).constData(), 0555);
    // An empty name stays empty, readonly.zlr maps into the open folder, and any other name is
    // taken inside the test folder.
    const QString targetPath = target.isEmpty()                          ? QString()
                               : target == QLatin1String("readonly.zlr") ? readOnly
                                                                         : path(target);
    const QStringList before = entries();

    bool done = true;
    if (unprivileged)
        QVERIFY(asUnprivileged([&] { done = run(backupapi::RestoreBackup, source, targetPath); }));
    else
        done = run(backupapi::RestoreBackup, source, targetPath);
    ::chmod(QFile::encodeName(dir_->path()).constData(), 0755);
    QVERIFY(!done);
    QCOMPARE(copy_->property(backupapi::Failure).toInt(), failure);
    QCOMPARE(copy_->property(backupapi::FailedPath).toString(), targetPath);
    QCOMPARE(fileBytes(old), oldBytes);
    QCOMPARE(fileBytes(readOnly), oldBytes);
    QCOMPARE(entries(), before);
    // The open folder still holds only readonly.zlr, with no temporary copy left beside it.
    QCOMPARE(QDir(path(QStringLiteral("open"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestBackupComponent::fullDeviceKeepsOldTarget()
{
    const QString source = fixture(QStringLiteral("big.zlr"), 20);
    const QString target = writeRecipeFile(path(QStringLiteral("old.zlb")), 1);
    const QByteArray oldBytes = fileBytes(target);
    const QStringList before = entries();

    bool done = false;
    {
        // Limits written files to five records while the source has twenty plus its tail. The
        // block ends the limit before the checks run.
        FileSizeLimit limit(5 * zelmora::RECORD_LENGTH);
        QVERIFY(limit.isSet());
        done = run(backupapi::MakeBackup, source, target);
    }

    QVERIFY(!done);
    QCOMPARE(copy_->property(backupapi::Failure).toInt(), int(backupapi::DiskFull));
    QCOMPARE(copy_->property(backupapi::FailedPath).toString(), target);
    QCOMPARE(fileBytes(target), oldBytes);
    QCOMPARE(entries(), before);
}

void TestBackupComponent::targetHeldByEditorIsRefused()
{
    const QString backup = fixture(QStringLiteral("b.zlb"), 4);
    const QString target = writeRecipeFile(path(QStringLiteral("open.zlr")), 2);
    const QByteArray oldBytes = fileBytes(target);
    const QStringList before = entries();
    {
        // While this store has the target open, the restore must refuse with TargetInUse. The
        // store closes when the block ends.
        zelmora::RecipeFile editor;
        QVERIFY(editor.open(target));
        QVERIFY(!run(backupapi::RestoreBackup, backup, target));
        QCOMPARE(copy_->property(backupapi::Failure).toInt(), int(backupapi::TargetInUse));
        QCOMPARE(fileBytes(target), oldBytes);
        QCOMPARE(entries(), before);
    }
    // Once the editor lets go, the same restore goes through.
    QVERIFY(run(backupapi::RestoreBackup, backup, target));
    QCOMPARE(fileBytes(target), fileBytes(backup));
}

void TestBackupComponent::loadOnlyFromGivenFolder()
{
    QObject owner;
    QString message;
    // Nothing there: the tool's own folder is not searched instead, nor a search path.
    QVERIFY(!componentbinding::create(dir_->path(), &owner, &message));
    // The message must name the full path that was tried in this folder.
    const QString expected = path(QString::fromLatin1(backupapi::LibraryFile));
    QCOMPARE(message, QStringLiteral("バックアップ部品を読み込めませんでした。\n") + expected);

    // A file of that name that is no plugin of ours is not loaded.
    QFile junk(expected);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    message.clear();
    QVERIFY(!componentbinding::create(dir_->path(), &owner, &message));
    QVERIFY(!message.isEmpty());
    // No object was left as a child of owner after the failed load.
    QVERIFY(owner.children().isEmpty());
}

void TestBackupComponent::toolBackupOpensInStore()
{
    // Records every message the tool would show, so the check below proves the backup ran without
    // any.
    MessageRecorder messages;
    const int count = 12;
    const QString source = writeRecipeFile(path(QStringLiteral("家庭料理.zlr")), count);
    const QString target = path(QStringLiteral("家庭料理.zlb"));
    BackupWindow window;
    window.show();
    typeText(window.findChild<QLineEdit*>(objname::backupTool::Source), source);
    typeText(window.findChild<QLineEdit*>(objname::backupTool::Target), target);
    QTest::mouseClick(window.findChild<QPushButton*>(objname::backupWindow::MakeButton), Qt::LeftButton);
    QVERIFY(messages.shown.isEmpty());

    zelmora::RecipeFile store;
    QVERIFY(store.open(target));
    QCOMPARE(store.recordCount(), count);
    // Records are read from 1 up to count, matching sampleRecipe's numbering.
    for (int i = 1; i <= count; ++i) {
        zelmora::RecipeRecord read;
        QVERIFY(store.readRecord(i, read));
        const zelmora::RecipeRecord expected = sampleRecipe(i);
        // Text fields are read back padded with spaces, so padding is trimmed before comparing
        // with the sample's text.
        QCOMPARE(zelmora::trimTrailingSpaces(read.DishName), expected.DishName);
        QCOMPARE(read.DishKind, expected.DishKind);
        QCOMPARE(zelmora::trimTrailingSpaces(read.Ingredients), expected.Ingredients);
        QCOMPARE(zelmora::trimTrailingSpaces(read.Note2), expected.Note2);
        QCOMPARE(read.UpdatedOn, expected.UpdatedOn);
    }
}

QTEST_MAIN(TestBackupComponent)
#include "tst_backupcomponent.moc"
