#include "recipe_append.h"

#include "recipe_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zlrtool
{
namespace
{

using zelmora::RecipeFile;
using zelmora::RecipeRecord;

bool copyFile(const QString& from, QFile& to, QString* error)
{
    QFile src(from);
    if (!src.open(QIODevice::ReadOnly)) {
        *error = src.errorString();
        return false;
    }
    QByteArray buf(8 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = src.read(buf.data(), buf.size());
        if (got < 0) {
            *error = src.errorString();
            return false;
        }
        if (got == 0)
            return true;
        if (to.write(buf.constData(), got) != got) {
            *error = to.errorString();
            return false;
        }
    }
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool appendRecipes(const QString& path, const QList<RecipeRecord>& recipes,
                   const std::function<void(int, const RecipeRecord&, const zelmora::EncodeReport&)>& written,
                   int* before, int* after, QString* error)
{
    auto fail = [&](const QString& what) {
        *error = what;
        return false;
    };

    // Write beside the real file, so the rename replaces it and does not cross file systems.
    const QFileInfo info(path);
    const bool exists = info.exists();
    const QString target = exists ? info.canonicalFilePath() : info.absoluteFilePath();
    if (exists && !QFileInfo(target).isFile())
        return fail(QStringLiteral("not a recipe file (not a regular file)"));

    // Holding the editor's lock on the old file keeps the editor from opening it meanwhile.
    RecipeFile old;
    mode_t mode = 0;
    if (exists) {
        if (!old.open(target)) {
            if (old.error() == RecipeFile::Error::Locked)
                return fail(QStringLiteral("is open in the editor; close it there first"));
            return fail(QStringLiteral("cannot open: ") + old.errorString());
        }
        if (old.isReadOnly())
            return fail(QStringLiteral("cannot write: permission denied"));
        struct stat st;
        mode = ::stat(QFile::encodeName(target).constData(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (old.recordCount() + recipes.size() > zelmora::MAX_RECORDS)
        return fail(QStringLiteral("holds %1 recipes; %2 more would pass the limit of %3")
                        .arg(old.recordCount())
                        .arg(recipes.size())
                        .arg(zelmora::MAX_RECORDS));

    const QString folder = QFileInfo(target).absolutePath();
    QTemporaryFile temp(folder + QStringLiteral("/.") + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return fail(QStringLiteral("cannot create a temporary file in %1: %2").arg(folder, temp.errorString()));
    QString copyError;
    if (exists && !copyFile(target, temp, &copyError))
        return fail(QStringLiteral("cannot copy: ") + copyError);
    if (!temp.flush() || ::fchmod(temp.handle(), mode) != 0)
        return fail(QStringLiteral("cannot write: ") + temp.errorString());

    RecipeFile copy;
    if (!copy.open(temp.fileName()))
        return fail(QStringLiteral("cannot write: ") + copy.errorString());
    *before = copy.recordCount();
    for (const RecipeRecord& rec : recipes) {
        const int n = copy.recordCount() + 1;
        zelmora::EncodeReport report;
        if (!copy.writeRecord(n, rec, &report))
            return fail(QStringLiteral("cannot write: ") + copy.errorString());
        written(n, rec, report);
    }
    if (!copy.commit())
        return fail(QStringLiteral("cannot write: ") + copy.errorString());
    temp.close();
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QStringLiteral("cannot replace: ") + QString::fromLocal8Bit(std::strerror(errno)));
    temp.setAutoRemove(false);
    syncFolder(folder);
    old.close();
    *after = copy.recordCount();
    return true;
}

} // namespace zlrtool
