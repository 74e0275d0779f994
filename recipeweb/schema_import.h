#pragma once

#include "recipeweb/page_reader.h"
#include "store/recipe_record.h"
#include "store/text_fields.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace zelmora::web
{

// A text field whose page text has more lines than its width holds: the first keptLines whole
// lines are kept, the rest left out. A single line wider than the field is kept and the store
// cuts it at a character.
struct DroppedLines {
    const TextField* field = nullptr;
    int lines = 0;
    int keptLines = 0;
};

// A schema.org Recipe as a recipe of the file (texts as the editor stores them, CR LF breaks):
//   name → DishName; recipeIngredient (or ingredients) → Ingredients, one per line, the page's
//   ingredient group names (headings) as 【heading】 lines above their ingredients;
//   recipeInstructions → Method, numbered lines, HowToSection names as 【headings】 (see
//   addInstructions in the source for steps given as one text);
//   description → Note1; isBasedOn (else url, else pageUrl), author, recipeYield, prep/cook/total time, text
//   and the tips (HowToTip, and steps that are plainly a tip) → Note2; nutrition → Nutrients
//   with Japanese labels; recipeCategory, keywords and recipeCuisine → DishKind (kindFor);
//   datePublished → CreatedOn (else now); now → UpdatedOn.
// Markup in texts is reduced to plain text. A text with more lines than its field holds keeps
// its first whole lines; dropped (when given) lists those fields.
RecipeRecord recipeFromSchema(const QJsonObject& recipe, const QString& pageUrl, double now,
                              const QList<IngredientHeading>& headings = {}, QList<DroppedLines>* dropped = nullptr);

// The ingredient lines of a recipe, without group headings: the lines the headings of
// ingredientHeadings count.
QStringList ingredientLinesOf(const QJsonObject& recipe);

// The recipes of one file, mapped.
struct ImportedRecipes {
    QList<RecipeRecord> recipes;
    // For each recipe, the fields that lost lines.
    QList<QList<DroppedLines>> dropped;
    // The character set the page declares, or reads as, when it is refused for it.
    QString charset;
    // True when the file is an MHTML file (a page saved as one file).
    bool mhtml = false;
    // Things skipped beside the recipes (a broken JSON-LD block).
    QStringList notes;
};
// False when the file gives no recipe; error says why, as readRecipeFile's does.
bool recipesFromFile(const QString& path, double now, ImportedRecipes* found, Error* error = nullptr);

// A line without the step number its writer put in front ("1.", "2)", "STEP 3:", "④"); a
// decimal such as "1.5倍" is no step number.
QString withoutStepNumber(const QString& line);

// An ISO 8601 duration ("PT1H30M", "P1DT2H") in Japanese ("1日2時間"); empty when the text is
// no such duration.
QString durationText(const QString& iso);
// The inverse: "1時間30分" → "PT1H30M"; empty when the text is no such duration.
QString isoDuration(const QString& japanese);

// The labels of the lines this mapping writes into Note2 and Nutrients, shared with the
// export that reads them back.
namespace label
{
inline constexpr char16_t Source[] = u"出典";
inline constexpr char16_t Author[] = u"作者";
inline constexpr char16_t Yield[] = u"分量";
inline constexpr char16_t Prep[] = u"準備";
inline constexpr char16_t Cook[] = u"調理";
inline constexpr char16_t Total[] = u"合計";
inline constexpr char16_t Tip[] = u"ポイント";
} // namespace label

// The nutrition properties and their Japanese labels, in the order Nutrients lists them.
struct NutrientLabel {
    const char* property;
    const char16_t* label;
};
inline constexpr NutrientLabel NUTRIENT_LABELS[] = {
    {"servingSize", u"1食分"},
    {"calories", u"エネルギー"},
    {"proteinContent", u"たんぱく質"},
    {"fatContent", u"脂質"},
    {"saturatedFatContent", u"飽和脂肪酸"},
    {"transFatContent", u"トランス脂肪酸"},
    {"unsaturatedFatContent", u"不飽和脂肪酸"},
    {"cholesterolContent", u"コレステロール"},
    {"carbohydrateContent", u"炭水化物"},
    {"sugarContent", u"糖類"},
    {"fiberContent", u"食物繊維"},
    {"sodiumContent", u"ナトリウム"},
    {"saltContent", u"食塩相当量"},
};

} // namespace zelmora::web
