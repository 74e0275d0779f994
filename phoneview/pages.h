#pragma once

#include "store/recipe_record.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace phoneview
{

// How many recipes one page of the list shows.
inline constexpr int kRecipesPerPage = 50;

// One line of the list of recipes.
struct ListedRecipe {
    int number; // the recipe's number in the file, from 1
    QString name;
    QString kind; // the dish kind's text, empty for none
};

// One page of the list: every recipe, or those a search found.
struct ListPage {
    QString query; // the search words, empty for the whole list
    QList<ListedRecipe> recipes;
    int page = 1; // from 1
    int pageCount = 1;
    int total = 0; // recipes in the file, or found by the search
};

// The pages, UTF-8 HTML in Japanese, every text escaped. Links are relative to the address
// that carries the secret: the list is "./" (with ?q= and ?p=), a recipe "recipe/N", the style
// sheet and script "static/app.css" and "static/app.js".
QByteArray renderList(const ListPage& page);
// A recipe: large text, the ingredients as a checklist, numbered steps, 調理モード, and the
// schema.org JSON-LD the export writes.
QByteArray renderRecipe(int number, const zelmora::RecipeRecord& recipe);
// A recipe that is not there, answered at an address one level below the list ("recipe/N"):
// its links lead up to the list.
QByteArray renderNotFound();
// static/app.css and static/app.js: every style and script of the pages (none is inline, so the
// Content-Security-Policy can forbid inline ones).
QByteArray styleSheet();
QByteArray script();

} // namespace phoneview
