#include "command.h"
#include "formats/recipe_format.h"
#include "output.h"
#include "recipe_reading.h"
#include "zlrtool.h"

namespace zlrtool
{

namespace
{

int exportRecipes(const Invocation& call)
{
    zelmora::RecipeFile file;
    if (!openForReading(file, call.args.positionals[0], call.err))
        return Failed;
    const std::unique_ptr<RecipeWriter> writer = findRecipeFormat(call.args.value("--format"))->make(call.out);
    writer->begin();
    const bool ok = forEachRecipe(file, [&](int n, const zelmora::RecipeRecord& rec) { writer->write(n, rec); });
    writer->end();
    if (!ok)
        return readFailed(file, call.err);
    if (!call.out.flush()) {
        call.err << "zlrtool: cannot write to standard output\n";
        return Failed;
    }
    return Ok;
}

const Option kOptions[] = {
    {"--format", "json", &recipeFormatNames},
};

} // namespace

extern const Command exportCommand = {
    .name = "export",
    .arguments = "FILE",
    .summary = "every recipe to standard output (default json)",
    .details = QStringLiteral(R"(Writes every recipe of FILE with every field to standard output, in UTF-8:
  json   (default) lossless; "zlrtool import" reads it back
  csv    one row per recipe for a spreadsheet (with a byte order mark, CR LF rows)
  text   readable and printable
Dish kinds are given as their index and their name; stamps as ISO 8601 local date-times
(JSON also keeps the exact stored value in CreatedOnDays and UpdatedOnDays);
line breaks as "\n". FILE is only read: it is never created, changed or locked.
)"),
    .positionals = 1,
    .options = kOptions,
    .run = &exportRecipes,
};

} // namespace zlrtool
