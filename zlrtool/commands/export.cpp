#include "store/text_fields.h"
#include "zlrtool/command.h"
#include "zlrtool/formats/recipe_format.h"
#include "zlrtool/output.h"
#include "zlrtool/recipe_reading.h"
#include "zlrtool/recipe_selection.h"
#include "zlrtool/text.h"
#include "zlrtool/zlrtool.h"

namespace zlrtool
{

extern const Command exportCommand;

namespace
{

// Says on err how many blank recipes the export left out; nothing when none.
void sayBlanksLeftOut(int blanks, Output& err)
{
    if (blanks > 0)
        err << "zlrtool: "
            << (blanks == 1 ? Text::tr("left out %1 blank recipe (no name and no text)")
                            : Text::tr("left out %1 blank recipes (no name and no text)"))
                   .arg(blanks)
            << '\n';
}

int exportRecipes(const Invocation& call)
{
    const RecipeFormat* format = findRecipeFormat(call.args.value("--format"));
    const QString folder = call.args.value("--output");
    if (!format->make != !folder.isEmpty()) {
        call.err << "zlrtool: "
                 << (format->make ? Text::tr("--output goes with --format html")
                                  : Text::tr("--format html needs --output DIR"))
                 << "\n\n"
                 << commandHelp(exportCommand);
        return Usage;
    }
    zelmora::RecipeFile file;
    if (!openForReading(file, call.args.positionals[0], call.err))
        return Failed;
    zelmora::Error problem;
    const std::optional<QList<int>> numbers = chosenRecipes(call.args.value("--recipes"), file.recordCount(), &problem);
    if (!numbers) {
        call.err << "zlrtool: " << problem.detail << '\n';
        return Usage;
    }
    int blanks = 0;
    if (!format->make) {
        const int status = writeHtmlFolder(file, *numbers, folder, call.out, call.err, &blanks);
        if (status == Ok)
            sayBlanksLeftOut(blanks, call.err);
        return status;
    }
    const std::unique_ptr<RecipeWriter> writer = format->make(call.out);
    writer->begin();
    zelmora::Error error;
    const bool ok = forEachRecipe(
        file, *numbers,
        [&](int n, const zelmora::RecipeRecord& rec) {
            if (zelmora::isBlankRecipe(rec))
                ++blanks;
            else
                writer->write(n, rec);
        },
        &error);
    writer->end();
    if (!ok)
        return readFailed(file, error, call.err);
    if (!call.out.flush()) {
        call.err << "zlrtool: " << Text::tr("cannot write to standard output") << '\n';
        return Failed;
    }
    sayBlanksLeftOut(blanks, call.err);
    return Ok;
}

const Option kOptions[] = {
    kRecipesOption,
    {"--format", "json", &recipeFormatNames},
    {"--output", "", nullptr, "DIR"},
};

} // namespace

extern const Command exportCommand = {
    .name = "export",
    .arguments = "FILE",
    .summary = QT_TRANSLATE_NOOP("zlrtool", "every recipe to standard output (default json)"),
    .details =
        [] {
            return Text::tr(R"(Writes every recipe of FILE (or those --recipes names) with every field to standard
output, in UTF-8:
  json   (default) lossless; "zlrtool import" reads it back
  csv    one row per recipe for a spreadsheet (with a byte order mark, CR LF rows)
  text   readable and printable
  schema a JSON-LD array of schema.org Recipes, for other recipe programs (Note2's source
         line as isBasedOn)
  html   with --output DIR: one web page per recipe (with the same JSON-LD) and index.html,
         written into DIR (made when missing); a browser, a phone or another recipe program
         opens them
  --recipes LIST   the recipes to write, by number: "3", "5-9", "1,3,5-9", or "all" (the
                   default); they are written in file order, each once
A blank recipe (no name and no text in any field, such as a new recipe never filled in) is
left out, and standard error says how many were. Each recipe keeps its number in FILE.
Dish kinds are given as their index and their name; stamps as ISO 8601 local date-times
(JSON also keeps the exact stored value in CreatedOnDays and UpdatedOnDays);
line breaks as "\n". FILE is only read: it is never created, changed or locked.
)");
        },
    .positionals = 1,
    .options = kOptions,
    .run = &exportRecipes,
};

} // namespace zlrtool
