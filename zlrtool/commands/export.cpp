#include "zlrtool/command.h"
#include "zlrtool/formats/recipe_format.h"
#include "zlrtool/output.h"
#include "zlrtool/recipe_reading.h"
#include "zlrtool/zlrtool.h"

namespace zlrtool
{

extern const Command exportCommand;

namespace
{

int exportRecipes(const Invocation& call)
{
    const RecipeFormat* format = findRecipeFormat(call.args.value("--format"));
    const QString folder = call.args.value("--output");
    if (!format->make != !folder.isEmpty()) {
        call.err << "zlrtool: "
                 << (format->make ? "--output goes with --format html" : "--format html needs --output DIR") << "\n\n"
                 << commandHelp(exportCommand);
        return Usage;
    }
    zelmora::RecipeFile file;
    if (!openForReading(file, call.args.positionals[0], call.err))
        return Failed;
    if (!format->make)
        return writeHtmlFolder(file, folder, call.out, call.err);
    const std::unique_ptr<RecipeWriter> writer = format->make(call.out);
    writer->begin();
    zelmora::Error error;
    const bool ok = forEachRecipe(
        file, [&](int n, const zelmora::RecipeRecord& rec) { writer->write(n, rec); }, &error);
    writer->end();
    if (!ok)
        return readFailed(file, error, call.err);
    if (!call.out.flush()) {
        call.err << "zlrtool: cannot write to standard output\n";
        return Failed;
    }
    return Ok;
}

const Option kOptions[] = {
    {"--format", "json", &recipeFormatNames},
    {"--output", "", nullptr, "DIR"},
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
  schema a JSON-LD array of schema.org Recipes, for other recipe programs
  html   with --output DIR: one web page per recipe (with the same JSON-LD) and index.html,
         written into DIR (made when missing); a browser, a phone or another recipe program
         opens them
Dish kinds are given as their index and their name; stamps as ISO 8601 local date-times
(JSON also keeps the exact stored value in CreatedOnDays and UpdatedOnDays);
line breaks as "\n". FILE is only read: it is never created, changed or locked.
)"),
    .positionals = 1,
    .options = kOptions,
    .run = &exportRecipes,
};

} // namespace zlrtool
