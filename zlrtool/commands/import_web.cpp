#include "command.h"
#include "field_report.h"
#include "oledate.h"
#include "output.h"
#include "recipe_append.h"
#include "recipe_fields.h"
#include "schema_import.h"
#include "zlrtool.h"

namespace zlrtool
{

namespace
{

using zelmora::RecipeRecord;

int importWeb(const Invocation& call)
{
    const QStringList pages = call.args.positionals.mid(0, call.args.positionals.size() - 1);
    const QString path = call.args.positionals.last();
    Output& out = call.out;
    Output& err = call.err;
    const double now = zelmora::oleNow();
    QList<RecipeRecord> recipes;
    QStringList sources;
    int status = Ok;
    for (const QString& page : pages) {
        const zelmora::web::FileRecipes found = zelmora::web::recipesFromFile(page, now);
        for (const QString& note : found.notes)
            err << "zlrtool: " << page << ": skipped: " << note << '\n';
        if (!found.error.isEmpty()) {
            err << "zlrtool: " << page << ": " << found.error << "; nothing imported from it\n";
            status = Failed;
            continue;
        }
        for (const RecipeRecord& rec : found.recipes) {
            recipes << rec;
            sources << page;
        }
    }
    if (recipes.isEmpty()) {
        err << "zlrtool: " << path << ": no recipe to import; the file was not changed\n";
        return Failed;
    }

    int before = 0, after = 0;
    QString error;
    QString report;
    const bool ok = appendRecipes(
        path, recipes,
        [&](int n, const RecipeRecord& rec, const zelmora::EncodeReport& encoded) {
            const QString who =
                QStringLiteral("recipe %1 (\"%2\") from %3").arg(n).arg(oneLine(rec.DishName), sources[n - before - 1]);
            report += who + QLatin1Char('\n');
            if (!encoded.cut && !encoded.replaced)
                return;
            for (const zelmora::web::FieldIssue& issue : zelmora::web::fieldIssues(rec)) {
                if (issue.cut)
                    report += QStringLiteral("  %1 was cut to its %2 bytes\n")
                                  .arg(QLatin1String(issue.field->key))
                                  .arg(issue.field->width);
                if (!issue.replaced.isEmpty())
                    report +=
                        QStringLiteral("  %1: characters that code page 932 cannot hold were stored as \"?\": %2\n")
                            .arg(QLatin1String(issue.field->key), issue.replaced);
            }
        },
        &before, &after, &error);
    if (!ok) {
        err << "zlrtool: " << path << ": " << error << "; nothing was imported\n";
        return Failed;
    }
    const int added = after - before;
    report += QStringLiteral("imported %1 %2 into %3 as %4; it now holds %5\n")
                  .arg(added)
                  .arg(added == 1 ? QStringLiteral("recipe") : QStringLiteral("recipes"))
                  .arg(path)
                  .arg(added == 1 ? QStringLiteral("recipe %1").arg(after)
                                  : QStringLiteral("recipes %1 to %2").arg(before + 1).arg(after))
                  .arg(after);
    out << report;
    return status;
}

} // namespace

extern const Command importWebCommand = {
    .name = "import-web",
    .arguments = "PAGE_OR_JSON... FILE",
    .summary = "append the recipes of saved web pages to FILE",
    .details =
        QStringLiteral(R"(Appends the recipes of saved web pages (.html, in UTF-8, Shift_JIS or EUC-JP as the page
declares) and JSON / JSON-LD files to the recipe file FILE, creating FILE if it is missing.
Recipes are schema.org Recipes in JSON-LD (also in an @graph, a list or nested in other
objects) or, in a page without JSON-LD recipes, in microdata. Nothing is fetched from the
network and no script in a page is run.

  name → 料理名, recipeIngredient → 材料・分量 (one per line), recipeInstructions →
  作り方 (numbered lines, section names as 【headings】), description → 備考１, url,
  author, recipeYield, prep/cook/total time → 備考２, nutrition → 栄養素, recipeCategory,
  keywords, recipeCuisine → 料理の種類 (when they name one kind), datePublished → 作成日.

Texts are cut to their field widths as the editor cuts them; every field that was cut and
every character stored as "?" is reported. A file without a recipe, with broken JSON, in
another character set or larger than 32 MiB is reported and skipped (exit status 3); the
recipes of the other files are still imported. FILE is written through a temporary file and
a rename: a failed import leaves it as it was. FILE must not be open in the editor.
)"),
    .positionals = 2,
    .orMore = true,
    .options = {},
    .run = &importWeb,
};

} // namespace zlrtool
