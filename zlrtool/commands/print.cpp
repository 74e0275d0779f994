#include "zlrtool/command.h"

namespace zlrtool
{

namespace
{

const Option kOptions[] = {
    {.name = "--recipes", .defaultValue = "", .choices = nullptr, .valueName = "LIST"},
    {.name = "--pdf", .defaultValue = "", .choices = nullptr, .valueName = "OUT.pdf", .required = true},
};

} // namespace

extern const Command printCommand = {
    .name = "print",
    .arguments = "FILE",
    .summary = "the printed pages of the recipes as a PDF file",
    .details =
        QStringLiteral(R"(Writes the printed pages of the recipes of FILE to the PDF file OUT.pdf, laid out as the
editor prints them, on A4: each recipe starts on a new page, and every page's footer holds
the dish name and the page number within the recipe ("1 / 2").
  --recipes LIST   the recipes to print, by number: "3", "5-9", "1,3,5-9" (all by default);
                   they are printed in file order, each once
  --pdf OUT.pdf    the file to write; it is replaced only once the whole PDF is written
FILE is only read: it is never created, changed or locked.
)"),
    .positionals = 1,
    .options = kOptions,
    .run = [](const Invocation& call) { return call.pages.print(call); },
};

} // namespace zlrtool
