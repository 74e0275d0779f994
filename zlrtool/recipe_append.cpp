#include "zlrtool/recipe_append.h"

#include "store/recipe_file.h"

#include <QFile>
#include <QFileInfo>

namespace zlrtool
{

using zelmora::RecipeFile;
using zelmora::RecipeRecord;

bool appendRecipes(const QString& path, const QList<RecipeRecord>& recipes,
                   const std::function<void(int, const RecipeRecord&, const zelmora::EncodeReport&)>& written,
                   int* before, int* after, QString* error)
{
    auto fail = [&](const QString& what) {
        *error = what;
        return false;
    };

    const QFileInfo info(path);
    const bool existed = info.exists() || info.isSymLink();
    if (existed && !info.isFile())
        return fail(QStringLiteral("not a recipe file (not a regular file)"));

    // The editor's lock keeps the editor from opening the file meanwhile.
    RecipeFile file;
    zelmora::Error problem;
    if (!file.open(path, &problem)) {
        if (problem.code == zelmora::Error::Code::Locked)
            return fail(QStringLiteral("is open in the editor; close it there first"));
        if (problem.code == zelmora::Error::Code::Foreign)
            return fail(QStringLiteral("%1 beside it was not made by Zelmora (another user's file or a link); "
                                       "nothing was changed: remove it or move it away first")
                            .arg(problem.path));
        return fail(QStringLiteral("cannot open: ") + problem.systemText());
    }
    if (file.isReadOnly())
        return fail(QStringLiteral("cannot write: permission denied"));
    if (file.recordCount() + recipes.size() > zelmora::MAX_RECORDS)
        return fail(QStringLiteral("holds %1 recipes; %2 more would pass the limit of %3")
                        .arg(file.recordCount())
                        .arg(recipes.size())
                        .arg(zelmora::MAX_RECORDS));

    *before = file.recordCount();
    const bool ok = file.appendAll(
        recipes, [&](int n, const zelmora::EncodeReport& report) { written(n, recipes[n - *before - 1], report); },
        &problem);
    *after = file.recordCount();
    // appendAll() flushed what it wrote: closing only lets the file go.
    file.close();
    if (!ok) {
        // A file made for this import goes with it.
        if (!existed)
            QFile::remove(path);
        return fail(QStringLiteral("cannot write: ") + problem.systemText());
    }
    return true;
}

} // namespace zlrtool
