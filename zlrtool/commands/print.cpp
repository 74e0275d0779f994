#include "zlrtool/command.h"
#include "zlrtool/recipe_selection.h"
#include "zlrtool/text.h"

namespace zlrtool
{

namespace
{

QStringList layoutNames()
{
    return {QStringLiteral("page"), QStringLiteral("card")};
}

const Option kOptions[] = {
    kRecipesOption,
    {.name = "--layout", .defaultValue = "page", .choices = &layoutNames},
    {.name = "--pdf", .defaultValue = "", .choices = nullptr, .valueName = "OUT.pdf", .required = true},
};

} // namespace

extern const Command printCommand = {
    .name = "print",
    .arguments = "FILE",
    .summary = QT_TRANSLATE_NOOP("zlrtool", "the printed pages of the recipes as a PDF file"),
    .details =
        [] {
            return Text::tr(R"(Writes the printed pages of the recipes of FILE to the PDF file OUT.pdf, laid out as the
editor prints them, on A4: each recipe starts on a new page, and every page's footer holds
the dish name and the page number within the recipe ("1 / 2").
  --recipes LIST   the recipes to print, by number: "3", "5-9", "1,3,5-9", or "all" (the
                   default); they are printed in file order, each once
  --layout page    each recipe on pages of its own (the default)
  --layout card    recipe cards, two to a sheet: the upper and lower halves of each A4 sheet
                   (A5 each) with a cut line between; each recipe starts on the next free
                   half, and one too long for a half goes on over the halves that follow
  --pdf OUT.pdf    the file to write; it is replaced only once the whole PDF is written
FILE is only read: it is never created, changed or locked.
)");
        },
    .positionals = 1,
    .options = kOptions,
    .run = [](const Invocation& call) { return call.pages.print(call); },
};

} // namespace zlrtool
