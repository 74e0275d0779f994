#include "zlrtool/recipe_reading.h"

#include "store/source_file.h"
#include "zlrtool/output.h"
#include "zlrtool/zlrtool.h"

namespace zlrtool
{

QString notARecipeFile(const QString& path)
{
    const zelmora::FileKind kind = zelmora::fileKindAt(path);
    if (kind == zelmora::FileKind::Regular || kind == zelmora::FileKind::Missing)
        return {};
    return QStringLiteral("it is %1, not a recipe file").arg(zelmora::fileKindText(kind));
}

bool openForReading(zelmora::RecipeFile& file, const QString& path, Output& err)
{
    zelmora::Error error;
    if (file.openForReading(path, &error))
        return true;
    using Code = zelmora::Error::Code;
    QString reason = error.systemText();
    // The store refuses a folder, a FIFO or a device as "Is a directory" or "Invalid argument".
    const QString notAFile = error.code == Code::OpenFailed ? notARecipeFile(path) : QString();
    if (!notAFile.isEmpty())
        reason = notAFile;
    else if (error.code == Code::Unfinished)
        reason = QStringLiteral("it holds changes an interrupted editor did not finish; open it in the editor first");
    else if (error.code == Code::NoConverter)
        reason = QStringLiteral("this system cannot convert code page 932 (its gconv modules are missing)");
    err << "zlrtool: " << path << ": cannot read: " << reason << '\n';
    return false;
}

bool forEachRecipe(zelmora::RecipeFile& file, const std::function<void(int, const zelmora::RecipeRecord&)>& visit,
                   zelmora::Error* error)
{
    const int count = file.recordCount();
    int done = 0;
    const bool ok = file.forEachSlot(
        2, count + 1,
        [&](int slot, const char* data, qsizetype len) {
            done = slot - 1;
            visit(done, zelmora::decodeRecordTrimmed(data, len));
        },
        error);
    if (!ok)
        return false;
    for (const zelmora::RecipeRecord blank = zelmora::decodeRecordTrimmed(nullptr, 0); done < count;)
        visit(++done, blank);
    return true;
}

int readFailed(const zelmora::RecipeFile& file, const zelmora::Error& error, Output& err)
{
    err << "zlrtool: " << file.path() << ": read failed: " << error.systemText() << '\n';
    return Failed;
}

} // namespace zlrtool
