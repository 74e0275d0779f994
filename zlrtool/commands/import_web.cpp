#include "store/text_fields.h"
#include "zlrtool/command.h"
#include "zlrtool/text.h"

namespace zlrtool
{

using zelmora::RecipeRecord;
using zelmora::textField;

extern const Command importWebCommand = {
    .name = "import-web",
    .arguments = "PAGE_OR_JSON... FILE",
    .summary = QT_TRANSLATE_NOOP("zlrtool", "append the recipes of saved web pages to FILE"),
    // The fields are named by their captions (%1 to %6).
    .details =
        [] {
            return Text::tr(R"(Appends the recipes of saved web pages (.html in UTF-8, Shift_JIS or EUC-JP as the page
declares, or as its text shows when it declares none; .mhtml/.mht saved as one file) and
JSON / JSON-LD files to the recipe file FILE, creating FILE if it is missing.
Recipes are schema.org Recipes in JSON-LD (also in an @graph, a list or nested in other
objects) or, in a page without JSON-LD recipes, in microdata. Nothing is fetched from the
network and no script in a page is run.

  name → %1, recipeIngredient → %2 (one per line, the group names of the page's list
  as 【headings】), recipeInstructions → %3 (numbered lines, section names as
  【headings】), description → %4, isBasedOn (else url), author, recipeYield,
  prep/cook/total time and tips → %5, nutrition → %6, recipeCategory, keywords,
  recipeCuisine → 料理の種類 (the most specific kind they name), datePublished → 作成日.

Characters code page 932 lacks are converted where they have a faithful form: ½ to 1/2
(1½ to 1 1/2), – to -, º to °, é to e, ﬁ to fi, odd spaces to a space; hearts, flowers
and other decoration (and an emoji that serves as a bullet) are dropped. Characters with
no such form (𠮷, an emoji in running text) are stored as "?". A text with more lines than
its field holds keeps its first whole lines, and the lines left out are counted on standard
error; a single line wider than its field is cut as the editor cuts it. Every conversion,
every field that was cut and every character stored as "?" is reported. A file without a
recipe, with broken JSON, a broken MHTML file, one in another character set or one whose
character set cannot be told, one larger than 32 MiB, and anything that is no regular file
(a folder, a named pipe, a device), is reported and skipped (exit status 3); the recipes of
the other files are still imported. FILE is written as import writes it: a failed or
interrupted import leaves it as it was. FILE must not be open in the editor.
)")
                .arg(textField(&RecipeRecord::DishName).captionText(),
                     textField(&RecipeRecord::Ingredients).captionText(),
                     textField(&RecipeRecord::Method).captionText(), textField(&RecipeRecord::Note1).captionText(),
                     textField(&RecipeRecord::Note2).captionText(), textField(&RecipeRecord::Nutrients).captionText());
        },
    .positionals = 2,
    .orMore = true,
    .options = {},
    .run = [](const Invocation& call) { return call.pages.importWeb(call); },
};

} // namespace zlrtool
