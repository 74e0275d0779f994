#include "zlrtool/command.h"
#include "zlrtool/output.h"
#include "zlrtool/recipe_fields.h"
#include "zlrtool/recipe_reading.h"
#include "zlrtool/text.h"
#include "zlrtool/zlrtool.h"

namespace zlrtool
{

namespace
{

int list(const Invocation& call)
{
    const QString& path = call.args.positionals[0];
    zelmora::RecipeFile file;
    if (!openForReading(file, path, call.err))
        return Failed;
    // Whole blocks read faster than one small read per name, above all from a cold disk.
    int listed = 0;
    zelmora::Error error;
    const bool ok = file.forEachSlot(
        2, file.recordCount() + 1,
        [&](int slot, const char* data, qsizetype len) {
            listed = slot - 1;
            call.out << listed << ':' << oneLine(zelmora::trimTrailingSpaces(zelmora::decodeDishName(data, len)))
                     << '\n';
        },
        &error);
    // Recipes the header counts past the end of the file read as blank, as in the editor.
    while (ok && listed < file.recordCount())
        call.out << ++listed << ":\n";
    if (!ok)
        return readFailed(file, error, call.err);
    return Ok;
}

} // namespace

extern const Command listCommand = {
    .name = "list",
    .arguments = "FILE",
    .summary = QT_TRANSLATE_NOOP("zlrtool", R"(one line per recipe: "number:name")"),
    .details =
        [] {
            return Text::tr(R"(Prints one line per recipe of FILE: its number, a colon and its dish name, in UTF-8.
FILE is only read: it is never created, changed or locked.
)");
        },
    .positionals = 1,
    .options = {},
    .run = &list,
};

} // namespace zlrtool
