// The recipe file store: clamps, appends, deletes, odd files and every write failure.
#include "startup/startup.h"
#include "store/cp932.h"
#include "store/oledate.h"
#include "store/recipe_file.h"
#include "tests/storetestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QtEndian>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelmora;
using namespace testsupport;

class TestStore : public QObject, public TemporaryFolder
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ignoreFileSizeSignal(); }
    void init();

    void slotOffsets();
    void openMissingOrEmpty_data();
    void openMissingOrEmpty();
    void oddHeaders_data();
    void oddHeaders();
    void recipePastEndReadsBlank();
    void gapPastEndFilledWithBlankRecipes();
    void longGapFilledInPieces();
    void readClamps_data();
    void readClamps();
    void writeClamps();
    void deleteShifts_data();
    void deleteShifts();
    void deleteMovesRawBytes();
    void deleteWithShortLastSlot();
    void headerOnlyOnCommit();
    void namesWithPadding();
    void limitRefusesAppend();
    void notOpenFails();
    void openFailures();
    void readOnlyFile();
    void fileSizeLimit();
    void lockedByAnotherEditor();
    void failedChangesAreUndone_data();
    void failedChangesAreUndone();
    void leftoverJournal();
    void untrustedJournalLeftAlone_data();
    void untrustedJournalLeftAlone();
    void journalNameTakenAfterOpen();
    void firstLayoutJournalReplayed();
    void noConverterNoFile();
    void fifoDoesNotBlock();
    void openForReading();
    void slotsInBlocks();
    void oleDateWithoutTimeZone();
    void trimmedDecodeMatches_data();
    void trimmedDecodeMatches();
};

void TestStore::init()
{
    QVERIFY(makeFolder());
}

void TestStore::slotOffsets()
{
    writeRecipeFile(path("a.zlr"), 2);
    const QByteArray bytes = fileBytes(path("a.zlr"));
    QCOMPARE(bytes.size(), 3 * RECORD_LENGTH);
    QCOMPARE(bytes.left(2), QByteArray("\x02\x00", 2));
    QCOMPARE(decodeDishName(bytes.constData() + 15074, 40).trimmed(), QStringLiteral("料理1"));
    QCOMPARE(decodeDishName(bytes.constData() + 30148, 40).trimmed(), QStringLiteral("料理2"));
}

void TestStore::openMissingOrEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing is created") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("one byte") << QByteArray("\x05") << true;
}

void TestStore::openMissingOrEmpty()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    const QString p = path("x.zlr");
    if (exists) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    RecipeFile file;
    QVERIFY(file.open(p));
    QCOMPARE(file.recordCount(), 0);
    QVERIFY(QFile::exists(p));
    QCOMPARE(QFile(p).size(), qint64(content.size()));
    // Nothing appended: closing with a commit leaves the file as it was.
    QVERIFY(file.commit());
    QCOMPARE(fileBytes(p), content);
}

void TestStore::oddHeaders_data()
{
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("count");
    QTest::newRow("negative") << -3 << 0;
    QTest::newRow("beyond the limit") << 32767 << MAX_RECORDS;
    QTest::newRow("beyond the end of the file") << 9 << 9;
}

void TestStore::oddHeaders()
{
    QFETCH(int, header);
    QFETCH(int, count);
    const QString p = writeRecipeFile(path("odd.zlr"), 2);
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        char h[2];
        qToLittleEndian<qint16>(qint16(header), h);
        f.write(h, 2);
    }
    const QByteArray before = fileBytes(p);
    RecipeFile file;
    QVERIFY(file.open(p));
    QCOMPARE(file.recordCount(), count);
    RecipeRecord r;
    QVERIFY(file.readRecord(count, r)); // never fails, whatever the header says
    // The count did not change: the header stays as found (32767 does not become 32766).
    QVERIFY(file.writeHeader());
    QVERIFY(file.commit());
    QCOMPARE(fileBytes(p), before);
    // Once the count changes, the header takes it.
    if (count < MAX_RECORDS) {
        QVERIFY(file.open(p));
        QVERIFY(file.writeRecord(count + 1, sampleRecipe(7)));
        QVERIFY(file.commit());
        QCOMPARE(headerCount(p), count + 1);
    }
}

void TestStore::gapPastEndFilledWithBlankRecipes()
{
    // Count 5, but the file ends inside recipe 2's slot, just after its name.
    const QString p = writeRecipeFile(path("gap.zlr"), 5);
    QVERIFY(QFile::resize(p, 2 * RECORD_LENGTH + 40));
    RecipeFile file;
    QVERIFY(file.open(p));
    QList<RecipeRecord> shown;
    for (int n = 1; n <= 4; ++n) {
        RecipeRecord r;
        QVERIFY(file.readRecord(n, r));
        shown << r;
    }
    QVERIFY(file.writeRecord(5, sampleRecipe(9)));
    QCOMPARE(QFile(p).size(), 6 * RECORD_LENGTH);
    // Every recipe before it reads as it did, and the ones that were missing are blank
    // recipes as the editor writes them (stamps tagged as dates), not zero bytes.
    for (int n = 1; n <= 4; ++n) {
        RecipeRecord r;
        QVERIFY(file.readRecord(n, r));
        QCOMPARE(r, shown.at(n - 1));
    }
    QByteArray blank(RECORD_LENGTH, '\0');
    encodeRecord(RecipeRecord{}, blank.data());
    QCOMPARE(slotBytes(p, 4), blank);
    QCOMPARE(slotBytes(p, 5), blank);
    QCOMPARE(slotBytes(p, 4).left(40), QByteArray(40, ' '));
    QCOMPARE(slotBytes(p, 3).mid(40, 2), QByteArray(2, '\0')); // recipe 2's kind: 0 as it read
}

void TestStore::longGapFilledInPieces()
{
    // Count 1200 in a file of one recipe: the append fills some 18 MB, in several pieces.
    const QString p = writeRecipeFile(path("longgap.zlr"), 1);
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const char header[2] = {char(1200 & 0xff), char(1200 >> 8)};
        QCOMPARE(f.write(header, 2), qint64(2));
    }
    RecipeFile file;
    QVERIFY(file.open(p));
    QCOMPARE(file.recordCount(), 1200);
    QVERIFY(file.writeRecord(1201, sampleRecipe(9)));
    QVERIFY(file.close());
    QCOMPARE(QFile(p).size(), qint64(1202) * RECORD_LENGTH);
    QByteArray blank(RECORD_LENGTH, '\0');
    encodeRecord(RecipeRecord{}, blank.data());
    for (int n : {2, 557, 558, 1200})
        QCOMPARE(slotBytes(p, n + 1), blank);
    QByteArray stored(RECORD_LENGTH, '\0');
    encodeRecord(sampleRecipe(9), stored.data());
    QCOMPARE(slotBytes(p, 1202), stored);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("longgap")),
             QStringList{QStringLiteral("longgap.zlr")});
}

void TestStore::recipePastEndReadsBlank()
{
    // Count 3, but the file ends inside recipe 2's slot, just after its name.
    const QString p = writeRecipeFile(path("short.zlr"), 3);
    QVERIFY(QFile::resize(p, 2 * RECORD_LENGTH + 40));
    RecipeFile file;
    QVERIFY(file.open(p));
    RecipeRecord r;
    QVERIFY(file.readRecord(2, r));
    QCOMPARE(trimTrailingSpaces(r.DishName), QStringLiteral("料理2"));
    QCOMPARE(trimTrailingSpaces(r.Method), QString());
    QCOMPARE(r.CreatedOn, 0.0);
    QVERIFY(file.readRecord(3, r));
    QCOMPARE(trimTrailingSpaces(r.DishName), QString());
}

void TestStore::readClamps_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("shown");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("-5") << -5 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("count + 3") << 6 << 3;
}

void TestStore::readClamps()
{
    QFETCH(int, n);
    QFETCH(int, shown);
    RecipeFile file;
    QVERIFY(file.open(writeRecipeFile(path("r.zlr"), 3)));
    RecipeRecord r;
    QVERIFY(file.readRecord(n, r));
    QCOMPARE(trimTrailingSpaces(r.DishName), QStringLiteral("料理%1").arg(shown));
}

void TestStore::writeClamps()
{
    RecipeFile file;
    QVERIFY(file.open(path("w.zlr")));
    // 0 on an empty file appends recipe 1.
    QVERIFY(file.writeRecord(0, sampleRecipe(7)));
    QCOMPARE(file.recordCount(), 1);
    // 0 with recipes overwrites recipe 1.
    QVERIFY(file.writeRecord(0, sampleRecipe(8)));
    QCOMPARE(file.recordCount(), 1);
    // count + 5 appends at count + 1, by exactly one.
    QVERIFY(file.writeRecord(6, sampleRecipe(9)));
    QCOMPARE(file.recordCount(), 2);
    RecipeRecord r;
    QVERIFY(file.readRecord(1, r));
    QCOMPARE(trimTrailingSpaces(r.DishName), QStringLiteral("料理8"));
    QVERIFY(file.readRecord(2, r));
    QCOMPARE(trimTrailingSpaces(r.DishName), QStringLiteral("料理9"));
    file.close();
    QCOMPARE(QFile(path("w.zlr")).size(), 3 * RECORD_LENGTH);
    QCOMPARE(headerCount(path("w.zlr")), 0); // the header waits for a commit
}

void TestStore::deleteShifts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("n");
    QTest::newRow("middle of 3") << 3 << 2;
    QTest::newRow("first of 3") << 3 << 1;
    QTest::newRow("last of 3") << 3 << 3;
    QTest::newRow("only") << 1 << 1;
}

void TestStore::deleteShifts()
{
    QFETCH(int, count);
    QFETCH(int, n);
    const QString p = writeRecipeFile(path("d.zlr"), count);
    const QByteArray before = fileBytes(p);
    RecipeFile file;
    QVERIFY(file.open(p));
    QVERIFY(file.deleteRecord(n));
    QCOMPARE(file.recordCount(), count - 1);
    file.close();
    const QByteArray after = fileBytes(p);
    QCOMPARE(after.size(), before.size());
    auto slot = [](const QByteArray& b, int k) { return b.mid((k - 1) * RECORD_LENGTH, RECORD_LENGTH); };
    QCOMPARE(slot(after, 1), slot(before, 1)); // header untouched
    for (int k = 2; k <= n; ++k)
        QCOMPARE(slot(after, k), slot(before, k));
    for (int k = n + 1; k <= count; ++k)
        QCOMPARE(slot(after, k), slot(before, k + 1));
    // The old last slot keeps its bytes.
    QCOMPARE(slot(after, count + 1), slot(before, count + 1));
}

void TestStore::deleteMovesRawBytes()
{
    // Bytes that decode to nothing sensible move unchanged.
    const QString p = writeRecipeFile(path("raw.zlr"), 3);
    QByteArray garbage(RECORD_LENGTH, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 131) & 0xFF);
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(3 * RECORD_LENGTH);
        f.write(garbage);
    }
    RecipeFile file;
    QVERIFY(file.open(p));
    QVERIFY(file.deleteRecord(1));
    file.close();
    QCOMPARE(slotBytes(p, 3), garbage);
}

void TestStore::deleteWithShortLastSlot()
{
    // Recipe 3 ends after 100 bytes; once it moves into slot 3, the rest of that slot must
    // read as padding, not as the deleted recipe 2.
    const QString p = writeRecipeFile(path("s.zlr"), 3);
    QVERIFY(QFile::resize(p, 3 * RECORD_LENGTH + 100));
    const QByteArray tail = fileBytes(p).mid(3 * RECORD_LENGTH);
    RecipeFile file;
    QVERIFY(file.open(p));
    QVERIFY(file.deleteRecord(2));
    RecipeRecord r;
    QVERIFY(file.readRecord(2, r));
    QCOMPARE(trimTrailingSpaces(r.DishName), QStringLiteral("料理3"));
    QCOMPARE(trimTrailingSpaces(r.Method), QString());
    QCOMPARE(r.CreatedOn, 0.0);
    file.close();
    QCOMPARE(QFile(p).size(), 2 * RECORD_LENGTH + 100);
    QCOMPARE(slotBytes(p, 3), tail);
}

void TestStore::headerOnlyOnCommit()
{
    const QString p = writeRecipeFile(path("h.zlr"), 5);
    RecipeFile file;
    QVERIFY(file.open(p));
    QVERIFY(file.writeRecord(6, sampleRecipe(6)));
    QVERIFY(file.writeRecord(7, sampleRecipe(7)));
    QCOMPARE(headerCount(p), 5);
    QVERIFY(file.commit());
    QVERIFY(!file.isOpen());
    QCOMPARE(headerCount(p), 7);
    QCOMPARE(file.recordCount(), 7); // kept after closing
}

void TestStore::namesWithPadding()
{
    // Names come from small reads when cached and from block reads when not: both give the same.
    const QString p = writeRecipeFile(path("n.zlr"), 40);
    QVERIFY(QFile::resize(p, 40 * RECORD_LENGTH + 20)); // the last name is cut after 20 bytes
    RecipeFile file;
    QVERIFY(file.open(p));
    auto list = [&] {
        QStringList names;
        const bool ok = file.forEachDishName(
            1, 99, [&](int n, const QString& name) { names << QString::number(n) + QLatin1Char(':') + name; });
        return ok ? names : QStringList();
    };
    const QStringList cached = list();
    QCOMPARE(cached.size(), 40);
    QCOMPARE(cached.at(2), QStringLiteral("3:料理3") + QString(35, QLatin1Char(' ')));
    QCOMPARE(cached.at(39), QStringLiteral("40:料理40") + QString(34, QLatin1Char(' ')));
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        ::fdatasync(f.handle());
        ::posix_fadvise(f.handle(), 0, 0, POSIX_FADV_DONTNEED);
    }
    QCOMPARE(list(), cached);
}

void TestStore::limitRefusesAppend()
{
    const QString p = path("full.zlr");
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        char h[2];
        qToLittleEndian<qint16>(qint16(MAX_RECORDS), h);
        f.write(h, 2);
    }
    RecipeFile file;
    QVERIFY(file.open(p));
    QCOMPARE(file.recordCount(), MAX_RECORDS);
    Error error;
    QVERIFY(!file.writeRecord(MAX_RECORDS + 1, sampleRecipe(1), nullptr, &error));
    QCOMPARE(error.code, Error::Code::Full);
    QCOMPARE(file.recordCount(), MAX_RECORDS);
    QCOMPARE(QFile(p).size(), 2);                            // nothing written
    QVERIFY(file.writeRecord(MAX_RECORDS, sampleRecipe(1))); // the last one can still be stored
}

void TestStore::notOpenFails()
{
    RecipeFile file;
    RecipeRecord r;
    Error error;
    QVERIFY(!file.readRecord(1, r, &error));
    QCOMPARE(error.code, Error::Code::NotOpen);
    QVERIFY(!file.writeRecord(1, r));
    QVERIFY(!file.deleteRecord(1));
    QVERIFY(!file.commit());
    QVERIFY(file.open(writeRecipeFile(path("c.zlr"), 2)));
    file.close();
    error = {};
    QVERIFY(!file.writeRecord(1, r, nullptr, &error));
    QCOMPARE(error.code, Error::Code::NotOpen);
    QCOMPARE(file.recordCount(), 2);
}

void TestStore::openFailures()
{
    RecipeFile file;
    Error error;
    QVERIFY(!file.open(dir_->path(), &error)); // a folder
    QCOMPARE(error.code, Error::Code::OpenFailed);
    QVERIFY(!file.isOpen());
    QVERIFY(!file.open(path("no/such/folder.zlr")));
    QVERIFY(!file.open(QString()));
    QCOMPARE(file.recordCount(), 0);
}

void TestStore::readOnlyFile()
{
    const QString p = writeRecipeFile(path("ro.zlr"), 3);
    const QByteArray before = fileBytes(p);
    shareWithEveryone(dir_->path());
    shareWithEveryone(p);
    RecipeFile file;
    QVERIFY(asUnprivileged([&] { QVERIFY(file.open(p)); }));
    QVERIFY(file.isReadOnly());
    QCOMPARE(file.recordCount(), 3);
    RecipeRecord r;
    QVERIFY(file.readRecord(2, r)); // can be browsed
    Error error;
    QVERIFY(!file.writeRecord(2, sampleRecipe(9), nullptr, &error));
    QCOMPARE(error.code, Error::Code::WriteFailed);
    QVERIFY(!file.writeRecord(4, sampleRecipe(9)));
    QCOMPARE(file.recordCount(), 3);
    QVERIFY(!file.deleteRecord(1));
    QCOMPARE(file.recordCount(), 3);
    QVERIFY(file.commit()); // nothing changed, nothing to write: closing is no failure
    QVERIFY(!file.isOpen());
    QCOMPARE(fileBytes(p), before);
}

void TestStore::fileSizeLimit()
{
    // A device that fills up: the append fails, the count stays and no torn slot is left.
    const QString p = writeRecipeFile(path("limit.zlr"), 2);
    const QByteArray before = fileBytes(p);
    RecipeFile file;
    QVERIFY(file.open(p));
    bool appended = false;
    Error appendError;
    bool overwritten = false;
    {
        FileSizeLimit limit(3 * RECORD_LENGTH + 500);
        QVERIFY(limit.isSet());
        appended = file.writeRecord(3, sampleRecipe(3), nullptr, &appendError);
        overwritten = file.writeRecord(1, sampleRecipe(11));
    }
    QVERIFY(!appended);
    QCOMPARE(appendError.code, Error::Code::WriteFailed);
    QVERIFY(overwritten); // writing in place needs no room
    QCOMPARE(file.recordCount(), 2);
    file.close();
    const QByteArray after = fileBytes(p);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.mid(2 * RECORD_LENGTH), before.mid(2 * RECORD_LENGTH));
}

void TestStore::lockedByAnotherEditor()
{
    const QString p = writeRecipeFile(path("l.zlr"), 1);
    RecipeFile first, second;
    QVERIFY(first.open(p));
    Error error;
    QVERIFY(!second.open(p, &error));
    QCOMPARE(error.code, Error::Code::Locked);
    first.close();
    QVERIFY(second.open(p));
}

namespace
{
// The header and every counted slot, as a reader sees the file.
QByteArray counted(const QByteArray& file)
{
    const int count = file.size() >= 2 ? qMax(0, int(qFromLittleEndian<qint16>(file.constData()))) : 0;
    return file.left(2) + file.mid(RECORD_LENGTH, qint64(count) * RECORD_LENGTH);
}
} // namespace

void TestStore::failedChangesAreUndone_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("shortFile"); // ends inside the last counted slot
    QTest::addColumn<bool>("dying");     // after the first failure nothing can be written
    for (const bool dying : {false, true}) {
        const char* disk = dying ? "dying disk" : "one failure";
        QTest::addRow("store in place, %s", disk) << "store" << false << dying;
        QTest::addRow("append, %s", disk) << "append" << false << dying;
        QTest::addRow("delete through the journal, %s", disk) << "delete 9" << false << dying;
        QTest::addRow("delete by writing anew, %s", disk) << "delete 1" << false << dying;
        QTest::addRow("delete in a file cut short, %s", disk) << "delete 10" << true << dying;
        QTest::addRow("header, %s", disk) << "header" << false << dying;
    }
}

void TestStore::failedChangesAreUndone()
{
    // Each change of the operation fails in turn: the operation reports it and the file stays
    // as it was, or (where undoing failed too) the file is closed and opening it again finds
    // the operation wholly done or wholly undone.
    QFETCH(QString, operation);
    QFETCH(bool, shortFile);
    QFETCH(bool, dying);
    const QString fixture = writeRecipeFile(path("fixture.zlr"), 12);
    if (shortFile)
        QVERIFY(QFile::resize(fixture, QFileInfo(fixture).size() - RECORD_LENGTH / 2));
    auto run = [&](RecipeFile& f, Error* error = nullptr) {
        if (operation == QLatin1String("store"))
            return f.writeRecord(5, sampleRecipe(50), nullptr, error);
        if (operation == QLatin1String("append"))
            return f.writeRecord(13, sampleRecipe(51), nullptr, error);
        if (operation == QLatin1String("header"))
            return f.deleteRecord(12, error) && f.writeHeader(error);
        return f.deleteRecord(operation.mid(7).toInt(), error);
    };
    const QByteArray before = counted(fileBytes(fixture));
    const QString p = path("r.zlr");
    // After the operation as closing leaves it (the header as it was) and as a file reopened
    // with its journal still there has it (the count the store held).
    QByteArray after, afterCounted;
    for (QByteArray* result : {&after, &afterCounted}) {
        QFile::copy(fixture, p);
        RecipeFile f;
        QVERIFY(f.open(p));
        QVERIFY(run(f));
        if (result == &afterCounted)
            QVERIFY(f.writeHeader());
        QVERIFY(f.close());
        *result = counted(fileBytes(p));
        QVERIFY(QFile::remove(p));
    }
    if (operation == QLatin1String("header"))
        QVERIFY(after != before);

    int failures = 0;
    for (int at = 1;; ++at) {
        QVERIFY(QFile::copy(fixture, p));
        RecipeFile f;
        QVERIFY(f.open(p));
        const int count = f.recordCount();
        bool ok;
        bool closed = true;
        Error error;
        bool struck;
        {
            FailingDisk disk(at, dying);
            ok = run(f, &error);
            if (ok || error.code != Error::Code::Closed)
                closed = f.close();
            struck = disk.struck();
        }
        f.close();
        RecipeFile again;
        Error openError;
        QVERIFY2(again.open(p, &openError), qPrintable(openError.systemText()));
        const int countAgain = again.recordCount();
        again.close();
        const QByteArray now = counted(fileBytes(p));
        const QString where = QStringLiteral("failure at change %1").arg(at);
        if (!ok) {
            ++failures;
            if (error.code == Error::Code::Closed) {
                QVERIFY2(now == before || now == after || now == afterCounted, qPrintable(where));
            } else if (operation == QLatin1String("header") && now == after) {
                // The delete before it went through; the journal kept its count.
                QCOMPARE(countAgain, count - 1);
            } else {
                QVERIFY2(now == before, qPrintable(where));
                QCOMPARE(countAgain, count);
                if (operation != QLatin1String("header")) // there the count fell with the delete before
                    QCOMPARE(f.recordCount(), count);
            }
        } else {
            // Where closing failed, the journal stayed and gave the count on reopening.
            QVERIFY2(now == after || (!closed && now == afterCounted), qPrintable(where));
        }
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"fixture.zlr", "r.zlr"}));
        QVERIFY(QFile::remove(p));
        if (!struck)
            break; // the operation ended before change number `at`
    }
    QVERIFY(failures > 0);
}

void TestStore::leftoverJournal()
{
    // A journal a power cut left beside the file: the editor finishes its changes on opening;
    // a reader refuses the file until then, but not while an editor has it open.
    const QString p = writeRecipeFile(path("j.zlr"), 3);
    const QString journal = path(".j.zlr-journal");
    {
        RecipeFile f;
        QVERIFY(f.open(p));
        QVERIFY(f.writeRecord(2, sampleRecipe(20)));
        QVERIFY(QFile::exists(journal));
        RecipeFile reader;
        QVERIFY(reader.openForReading(p)); // beside the running editor
        QVERIFY(QFile::copy(journal, path("saved")));
        QVERIFY(f.close());
        QVERIFY(!QFile::exists(journal));
    }
    // The file as the power cut found it: recipe 2 never reached it, only the journal has it.
    QByteArray bytes = fileBytes(p);
    const QByteArray stored = bytes.mid(2 * RECORD_LENGTH, RECORD_LENGTH);
    std::fill(bytes.begin() + 2 * RECORD_LENGTH, bytes.begin() + 2 * RECORD_LENGTH + 5000, 'x');
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QVERIFY(QFile::rename(path("saved"), journal));

    RecipeFile reader;
    Error error;
    QVERIFY(!reader.openForReading(p, &error));
    QCOMPARE(error.code, Error::Code::Unfinished);
    RecipeFile f;
    QVERIFY(f.open(p));
    QVERIFY(!QFile::exists(journal));
    QCOMPARE(fileBytes(p).mid(2 * RECORD_LENGTH, RECORD_LENGTH), stored);
    f.close();
    QVERIFY(reader.openForReading(p));
}

void TestStore::untrustedJournalLeftAlone_data()
{
    // What stands at the journal's name beside a file an interrupted session left changes for:
    // another user's, a link, or a journal with a change no session of this program makes.
    QTest::addColumn<QString>("planted");
    for (const char* row :
         {"link to another file", "fifo", "owned by another user", "writable by the group", "second name",
          "write past the largest file", "write into the header", "count past the limit", "200 000 entries"})
        QTest::newRow(row) << QString::fromLatin1(row);
}

void TestStore::untrustedJournalLeftAlone()
{
    QFETCH(QString, planted);
    const QString p = writeRecipeFile(path("u.zlr"), 3);
    const QString journal = path(".u.zlr-journal");
    const QString other = path("other");
    {
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("another file of the owner's");
    }
    // A real journal of an interrupted session: a change the file lacks, and its count.
    {
        RecipeFile f;
        QVERIFY(f.open(p));
        QVERIFY(f.writeRecord(4, sampleRecipe(40)));
        QVERIFY(QFile::copy(journal, path("saved")));
        f.close();
    }
    QVERIFY(QFile::rename(path("saved"), journal));
    const QByteArray name = QFile::encodeName(journal);
    auto crafted = [&](qint64 offset, qint64 length, int count, int entries) {
        QFile::remove(journal);
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY);
        zelmora::Journal j;
        bool unsure = false;
        const QByteArray bytes(length, 'x');
        const std::vector<zelmora::Journal::Write> writes(size_t(entries), {offset, bytes.constData(), length});
        const bool ok = j.create(name, zelmora::Journal::identityOf(fd), ::getuid(), ::getgid(), 0600,
                                 zelmora::Journal::kHeaderCount) &&
                        j.append(writes, -1, count, &unsure);
        j.close();
        ::close(fd);
        return ok;
    };
    if (planted == QLatin1String("link to another file")) {
        QVERIFY(QFile::remove(journal));
        QVERIFY(QFile::link(other, journal));
    } else if (planted == QLatin1String("fifo")) {
        QVERIFY(QFile::remove(journal));
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (planted == QLatin1String("owned by another user")) {
        if (::geteuid() != 0)
            QSKIP("giving a file to another user takes root");
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
    } else if (planted == QLatin1String("writable by the group")) {
        QCOMPARE(::chmod(name.constData(), 0660), 0);
    } else if (planted == QLatin1String("second name")) {
        QCOMPARE(::link(name.constData(), QFile::encodeName(path("second")).constData()), 0);
    } else if (planted == QLatin1String("write past the largest file")) {
        QVERIFY(crafted(1ll << 40, 16, zelmora::Journal::kHeaderCount, 1));
    } else if (planted == QLatin1String("write into the header")) {
        QVERIFY(crafted(0, 2, zelmora::Journal::kHeaderCount, 1));
    } else if (planted == QLatin1String("count past the limit")) {
        QVERIFY(crafted(RECORD_LENGTH, 16, zelmora::MAX_RECORDS + 1, 1));
    } else if (planted == QLatin1String("200 000 entries")) {
        QVERIFY(crafted(RECORD_LENGTH, 1, zelmora::Journal::kHeaderCount, 200000));
    }
    const QByteArray before = fileBytes(p);
    struct stat st {
    };
    QCOMPARE(::lstat(name.constData(), &st), 0);

    // Refused, naming the journal; nothing of it applied, nothing followed, nothing removed.
    RecipeFile f;
    Error error;
    QVERIFY(!f.open(p, &error));
    QCOMPARE(error.code, Error::Code::Foreign);
    QCOMPARE(error.path, journal);
    QVERIFY(!f.isOpen());
    QCOMPARE(fileBytes(p), before);
    QCOMPARE(fileBytes(other), QByteArray("another file of the owner's"));
    struct stat after {
    };
    QCOMPARE(::lstat(name.constData(), &after), 0);
    QCOMPARE(after.st_ino, st.st_ino);
    // A reader takes the file as it is; a backup copies it as it is.
    RecipeFile reader;
    QVERIFY(reader.openForReading(p));
    QCOMPARE(reader.recordCount(), 3);
    QVERIFY(RecipeFile::finishInterruptedChanges(p));
    QCOMPARE(fileBytes(p), before);
}

void TestStore::journalNameTakenAfterOpen()
{
    // Another user makes the journal's name after the file was opened (a file anyone may write
    // and that they keep open, or a link): the change is refused and none of it goes there.
    const QString p = writeRecipeFile(path("t.zlr"), 2);
    QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString journal = path(".t.zlr-journal");
    for (const bool link : {false, true}) {
        QFile::remove(journal);
        RecipeFile f;
        QVERIFY(f.open(p));
        if (link) {
            QVERIFY(QFile::link(path("elsewhere"), journal));
        } else {
            QFile planted(journal);
            QVERIFY(planted.open(QIODevice::WriteOnly));
            QVERIFY(planted.setPermissions(QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadOwner |
                                           QFileDevice::WriteOwner));
        }
        const QByteArray before = fileBytes(p);
        zelmora::RecipeRecord secret = sampleRecipe(7);
        secret.DishName = QStringLiteral("secret");
        Error error;
        QVERIFY(!f.writeRecord(1, secret, nullptr, &error));
        QCOMPARE(error.code, Error::Code::Foreign);
        QCOMPARE(error.path, journal);
        QCOMPARE(fileBytes(p), before);
        QVERIFY(!QFile::exists(path("elsewhere")));
        if (!link)
            QCOMPARE(QFileInfo(journal).size(), 0);
        f.close();
    }
    // A journal the store makes itself is nobody else's to write, whatever the file allows.
    QFile::remove(journal);
    QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                         QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    RecipeFile f;
    QVERIFY(f.open(p));
    QVERIFY(f.writeRecord(1, sampleRecipe(8)));
    struct stat st {
    };
    QCOMPARE(::lstat(QFile::encodeName(journal).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0644));
}

void TestStore::firstLayoutJournalReplayed()
{
    // A journal an earlier version left when it stopped (no count, unkeyed checksums) is still
    // finished on opening.
    const QString p = writeRecipeFile(path("v1.zlr"), 3);
    auto checksum = &Journal::plainChecksum;
    const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY);
    const Journal::Identity id = Journal::identityOf(fd);
    ::close(fd);
    QByteArray journal(4096, '\0');
    std::memcpy(journal.data(), "ZLRJRNL1", 8);
    qToLittleEndian<quint32>(1, journal.data() + 8);
    qToLittleEndian<quint64>(id.inode, journal.data() + 16);
    qToLittleEndian<qint64>(id.bornSec, journal.data() + 24);
    qToLittleEndian<quint32>(id.bornNsec, journal.data() + 32);
    qToLittleEndian<quint64>(checksum(journal.constData(), 40), journal.data() + 40);
    QByteArray slot(RECORD_LENGTH, '\0');
    encodeRecord(sampleRecipe(99), slot.data());
    QByteArray entry(32, '\0');
    qToLittleEndian<quint32>(0x454A4C5A, entry.data());
    qToLittleEndian<quint32>(1, entry.data() + 4);  // epoch
    qToLittleEndian<quint32>(0, entry.data() + 8);  // sequence
    qToLittleEndian<quint32>(1, entry.data() + 12); // the last of its batch
    qToLittleEndian<qint64>(2 * RECORD_LENGTH, entry.data() + 16);
    qToLittleEndian<quint64>(RECORD_LENGTH, entry.data() + 24);
    entry += slot;
    QByteArray sum(8, '\0');
    qToLittleEndian<quint64>(checksum(entry.constData(), entry.size()), sum.data());
    journal += entry + sum;
    {
        QFile f(path(".v1.zlr-journal"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(journal);
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    RecipeFile f;
    Error error;
    QVERIFY2(f.open(p, &error), qPrintable(error.systemText()));
    QVERIFY(!QFile::exists(path(".v1.zlr-journal")));
    QCOMPARE(slotBytes(p, 3), slot);
    QCOMPARE(f.recordCount(), 3);
}

void TestStore::noConverterNoFile()
{
    // Without the converter every text would be overwritten with "?": no file is opened.
    const QString p = writeRecipeFile(path("c.zlr"), 2);
    cp932::simulateMissingConverter(true);
    RecipeFile f;
    Error error;
    const bool opened = f.open(p, &error) || f.openForReading(p, &error) || f.open(path("new.zlr"), &error);
    cp932::simulateMissingConverter(false);
    QVERIFY(!opened);
    QCOMPARE(error.code, Error::Code::NoConverter);
    QVERIFY(!QFile::exists(path("new.zlr")));
}

void TestStore::fifoDoesNotBlock()
{
    // Opening a FIFO with no writer would wait forever; it is no recipe file.
    const QByteArray fifo = QFile::encodeName(path("fifo"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    RecipeFile f;
    Error error;
    QVERIFY(!f.openForReading(path("fifo"), &error));
    QCOMPARE(error.code, Error::Code::OpenFailed);
    error = {};
    QVERIFY(!f.open(path("fifo"), &error));
    QCOMPARE(error.code, Error::Code::OpenFailed);
}

void TestStore::openForReading()
{
    // Never creates a file, never locks one out of the editor, never writes.
    RecipeFile reader;
    Error error;
    QVERIFY(!reader.openForReading(path("missing.zlr"), &error));
    QCOMPARE(error.code, Error::Code::OpenFailed);
    QVERIFY(!QFile::exists(path("missing.zlr")));
    QVERIFY(!reader.openForReading(dir_->path()));

    const QString p = writeRecipeFile(path("r.zlr"), 2);
    QByteArray bytes = fileBytes(p);
    qToLittleEndian<qint16>(-4, bytes.data());
    QFile f(p);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    RecipeFile editor;
    QVERIFY(editor.open(p));
    QVERIFY(reader.openForReading(p)); // beside the editor
    QVERIFY(reader.isReadOnly());
    QCOMPARE(reader.headerCount(), -4);
    QCOMPARE(reader.recordCount(), 0);
    QCOMPARE(reader.size(), 3 * RECORD_LENGTH);
    error = {};
    QVERIFY(!reader.writeRecord(1, sampleRecipe(5), nullptr, &error));
    QCOMPARE(error.code, Error::Code::WriteFailed);
    QVERIFY(!reader.writeHeader());
    QVERIFY(reader.close());
    editor.close();
    QCOMPARE(fileBytes(p), bytes);
}

void TestStore::slotsInBlocks()
{
    // 600 slots span several read blocks; the last one is cut short by the end of the file.
    const QString p = path("s.zlr");
    {
        RecipeFile file;
        QVERIFY(file.open(p));
        for (int i = 1; i <= 599; ++i)
            QVERIFY(file.writeRecord(i, sampleRecipe(i)));
        QVERIFY(file.commit());
    }
    QVERIFY(QFile::resize(p, 599 * RECORD_LENGTH + 100));
    RecipeFile file;
    QVERIFY(file.openForReading(p));
    QList<int> seen;
    qsizetype lastLen = 0;
    bool namesMatch = true;
    QVERIFY(file.forEachSlot(2, INT_MAX, [&](int slot, const char* data, qsizetype len) {
        seen << slot;
        lastLen = len;
        if (slot < 600)
            namesMatch &= trimTrailingSpaces(decodeDishName(data, len)) == sampleRecipe(slot - 1).DishName;
    }));
    QCOMPARE(seen.size(), 599);
    QCOMPARE(seen.front(), 2);
    QCOMPARE(seen.back(), 600);
    QCOMPARE(lastLen, 100);
    QVERIFY(namesMatch);
    seen.clear();
    QVERIFY(file.forEachSlot(5, 7, [&](int slot, const char*, qsizetype) { seen << slot; }));
    QCOMPARE(seen, (QList<int>{5, 6, 7}));
    QVERIFY(file.forEachSlot(700, 800, [&](int, const char*, qsizetype) { QFAIL("past the end"); }));
}

void TestStore::oleDateWithoutTimeZone()
{
    QDate d;
    QTime t;
    splitOleDate(-1.25, &d, &t);
    QCOMPARE(d, QDate(1899, 12, 29));
    QCOMPARE(t, QTime(6, 0));
    splitOleDate(35483.5, &d, &t);
    QCOMPARE(toOleDate(d, t), 35483.5);
    splitOleDate(qInf(), &d, &t);
    QCOMPARE(d, QDate(1899, 12, 30));
}

void TestStore::trimmedDecodeMatches_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("slotLength");
    QTest::newRow("padded") << QByteArray("\x96\xBC  a  ") << int(RECORD_LENGTH);
    QTest::newRow("bad pair before padding") << QByteArray("ab\x81 ") << int(RECORD_LENGTH);
    QTest::newRow("lead byte last") << QByteArray("abc\x81") << int(RECORD_LENGTH);
    QTest::newRow("stray bytes") << QByteArray("\xA0\xFD\x80 ") << int(RECORD_LENGTH);
    QTest::newRow("slot cut in the name") << QByteArray("abcdef") << 4;
    QTest::newRow("slot cut in the method") << QByteArray("x") << 3000;
}

void TestStore::trimmedDecodeMatches()
{
    QFETCH(QByteArray, name);
    QFETCH(int, slotLength);
    QByteArray slot(RECORD_LENGTH, '\0');
    encodeRecord(sampleRecipe(7), slot.data());
    slot.replace(0, field::DishNameWidth, name.leftJustified(field::DishNameWidth, ' '));
    slot.truncate(slotLength);
    RecipeRecord full = decodeRecord(slot.constData(), slot.size());
    for (QString* t : {&full.DishName, &full.Note1, &full.Ingredients, &full.Method, &full.Nutrients, &full.Note2})
        *t = trimTrailingSpaces(*t);
    QCOMPARE(decodeRecordTrimmed(slot.constData(), slot.size()), full);
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
