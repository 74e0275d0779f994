#pragma once

#include "store/recipe_record.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace zelmora::web
{

// A recipe as a schema.org Recipe in JSON-LD (UTF-8, no trailing newline), the inverse of
// recipeFromSchema: DishName → name, Note1 → description, DishKind → recipeCategory (its
// Japanese name), Ingredients lines → recipeIngredient, Method lines → HowToSteps (【heading】
// lines open a HowToSection), Nutrients lines → nutrition, Note2's labelled lines → isBasedOn
// (the source the recipe came from; url would be the page itself), author, recipeYield and times, its other lines →
// text, stamps → datePublished and dateModified (ISO 8601 with the local offset). rec holds texts as stored or as
// shown.
// "<", ">" and "&" are written as \u escapes, so the text can stand inside a <script>.
// indent is put in front of every line but the first.
QByteArray schemaJson(const RecipeRecord& rec, const QByteArray& indent = {});

// A readable, print-friendly HTML page (UTF-8, lang="ja") of one recipe with its JSON-LD
// embedded; indexFile is the name of the list page it links back to.
QByteArray recipePage(const RecipeRecord& rec, const QString& indexFile);

// The file name of recipe number n's page in an HTML export.
QString recipePageName(int n);

// The list page of an HTML export: one link per recipe, by number and name (a recipe without
// a name is linked as "（料理名なし）").
class IndexPage
{
public:
    explicit IndexPage(const QString& title);
    void add(int n, const RecipeRecord& rec);
    QByteArray finish();

private:
    QByteArray html_;
};

} // namespace zelmora::web
