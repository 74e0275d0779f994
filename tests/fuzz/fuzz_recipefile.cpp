// Opens arbitrary bytes as a recipe file and works through it as the editor does: count,
// read every recipe, list the names, delete one, append one, commit. Nothing may crash,
// and on a well-formed file every recipe the change did not touch keeps its bytes.
#include "store/recipe_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstdlib>
#include <unistd.h>

using zelmora::RECORD_LENGTH;

namespace
{

// The whole file, or only its first bytes: an append far past a short file leaves a large sparse one.
QByteArray readAll(const QString& path, qint64 most = -1)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return most < 0 ? f.readAll() : f.read(most);
}

QByteArray slotOf(const QByteArray& file, int n)
{
    return file.mid(qsizetype(n) * RECORD_LENGTH, RECORD_LENGTH);
}

void require(bool ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "broken: %s\n", what);
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Memory-backed where possible: every commit flushes to disk, which would dominate the run.
    static const QString path =
        QDir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
            .filePath(QStringLiteral("fuzz-recipes-%1.zlr").arg(::getpid()));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    // A count far past the end of the file makes an append fill hundreds of megabytes with blank
    // recipes; the store's tests cover that, and here every input must run in well under a second.
    if (size >= 2) {
        const int header = qint16(data[0] | (data[1] << 8));
        if ((qint64(header) + 1) * zelmora::RECORD_LENGTH > qint64(size) + 64 * zelmora::RECORD_LENGTH)
            return 0;
    }
    // The journal and its flushes have their own power-cut test.
    zelmora::RecipeFile file;
    file.setUnshared();
    if (!file.open(path))
        return 0;
    const int count = file.recordCount();
    require(count >= 0 && count <= zelmora::MAX_RECORDS, "count out of range");

    // Every recipe the bytes reach, one past them, and the clamped ends.
    const int reachable = qMin(count, int(size / RECORD_LENGTH) + 1);
    zelmora::RecipeRecord rec;
    for (int n = -1; n <= reachable + 1; ++n)
        require(file.readRecord(n, rec), "read failed");
    require(file.readRecord(count, rec), "read of the last recipe failed");
    int names = 0;
    require(file.forEachDishName(1, reachable, [&](int, const QString&) { ++names; }), "names failed");
    require(names == reachable, "a name was skipped");

    // Whole slots for every counted recipe: then byte identity can be checked.
    const bool wellFormed = size >= 2 && qint64(size) >= qint64(count + 1) * RECORD_LENGTH;
    const QByteArray before = wellFormed ? readAll(path) : QByteArray();

    int victim = 0;
    if (count >= 1) {
        victim = 1 + int(data[size - 1]) % count;
        require(file.deleteRecord(victim), "delete failed");
        require(file.recordCount() == count - 1, "delete did not lower the count");
    }
    zelmora::RecipeRecord added;
    added.DishName = QString::fromUtf8(reinterpret_cast<const char*>(data), int(qMin<size_t>(size, 60)));
    added.Method = QStringLiteral("手順\r\n");
    const bool appended = file.writeRecord(file.recordCount() + 1, added);
    require(appended || file.recordCount() >= zelmora::MAX_RECORDS, "append failed");
    const int finalCount = file.recordCount();
    require(file.commit(), "commit failed");

    const QByteArray after = readAll(path, wellFormed ? -1 : 2);
    require(after.size() >= 2 && qFromLittleEndian<qint16>(after.constData()) == finalCount, "header count");
    if (wellFormed) {
        for (int n = 1; n < victim; ++n)
            require(slotOf(after, n) == slotOf(before, n), "a recipe before the deleted one changed");
        for (int n = qMax(victim, 1); n < count; ++n)
            require(slotOf(after, n) == slotOf(before, n + 1), "a later recipe did not move intact");
        zelmora::RecipeFile check;
        require(check.open(path) && check.recordCount() == finalCount, "reopen");
        zelmora::RecipeRecord last;
        require(check.readRecord(finalCount, last), "read back the appended recipe");
        require(zelmora::trimTrailingSpaces(last.Method) == added.Method, "appended recipe differs");
    }
    return 0;
}
