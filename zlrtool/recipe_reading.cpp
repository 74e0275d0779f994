#include "recipe_reading.h"

#include "output.h"
#include "zlrtool.h"

namespace zlrtool
{

bool openForReading(zelmora::RecipeFile& file, const QString& path, Output& err)
{
    if (file.openForReading(path))
        return true;
    QString reason = file.errorString();
    if (file.error() == zelmora::RecipeFile::Error::Unfinished)
        reason = QStringLiteral("it holds changes an interrupted editor did not finish; open it in the editor first");
    else if (file.error() == zelmora::RecipeFile::Error::NoConverter)
        reason = QStringLiteral("this system cannot convert code page 932 (its gconv modules are missing)");
    err << "zlrtool: " << path << ": cannot read: " << reason << '\n';
    return false;
}

bool forEachRecipe(zelmora::RecipeFile& file, const std::function<void(int, const zelmora::RecipeRecord&)>& visit)
{
    const int count = file.recordCount();
    int done = 0;
    const bool ok = file.forEachSlot(2, count + 1, [&](int slot, const char* data, qsizetype len) {
        done = slot - 1;
        visit(done, zelmora::decodeRecordTrimmed(data, len));
    });
    if (!ok)
        return false;
    for (const zelmora::RecipeRecord blank = zelmora::decodeRecordTrimmed(nullptr, 0); done < count;)
        visit(++done, blank);
    return true;
}

int readFailed(const zelmora::RecipeFile& file, Output& err)
{
    err << "zlrtool: " << file.path() << ": read failed: " << file.errorString() << '\n';
    return Failed;
}

} // namespace zlrtool
