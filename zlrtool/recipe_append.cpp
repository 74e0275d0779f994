#include "recipe_append.h"

#include "fileio.h"
#include "recipe_file.h"
#include "safe_replace.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zlrtool
{
namespace
{

using zelmora::RecipeFile;
using zelmora::RecipeRecord;

// Copies the whole of the file at path into fd.
bool copyInto(const QString& path, int fd, QString* error)
{
    const int in = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    qint64 copied = 0;
    const bool ok = zelmora::copyBytes(in, 0, fd, 0, -1, &copied) == zelmora::CopyFault::None;
    if (!ok)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    ::close(in);
    return ok;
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
    if (exists) {
        if (!old.open(target)) {
            if (old.error() == RecipeFile::Error::Locked)
                return fail(QStringLiteral("is open in the editor; close it there first"));
            return fail(QStringLiteral("cannot open: ") + old.errorString());
        }
        if (old.isReadOnly())
            return fail(QStringLiteral("cannot write: permission denied"));
    }
    if (old.recordCount() + recipes.size() > zelmora::MAX_RECORDS)
        return fail(QStringLiteral("holds %1 recipes; %2 more would pass the limit of %3")
                        .arg(old.recordCount())
                        .arg(recipes.size())
                        .arg(zelmora::MAX_RECORDS));

    zelmora::SafeReplace replace(target);
    if (!replace.begin())
        return fail(
            QStringLiteral("cannot create a temporary file in %1: %2").arg(replace.folder(), replace.errorString()));
    QString copyError;
    if (exists && !copyInto(target, replace.fd(), &copyError))
        return fail(QStringLiteral("cannot copy: ") + copyError);

    // Nobody sees the copy before it takes the file's name: no journal, one flush at the end.
    RecipeFile copy;
    if (!copy.open(replace.temporaryPath()))
        return fail(QStringLiteral("cannot write: ") + copy.errorString());
    copy.setUnshared();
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
    if (!replace.commit())
        return fail(QStringLiteral("cannot replace: ") + replace.errorString());
    old.close();
    *after = copy.recordCount();
    return true;
}

} // namespace zlrtool
