#pragma once

#include <QList>
#include <QString>
#include <QStringList>

typedef struct _xmlNode xmlNode;

namespace zelmora::web
{

// The name of an ingredient group, shown above one ingredient of the recipe's list.
struct IngredientHeading {
    int before = 0; // index of the ingredient it stands above
    QString text;
};

// Group names that a page shows only in its HTML, between the items of the list that holds
// the recipe's ingredients (given in the recipe's order, as plain text). Found only where the
// page's structure makes them sure, else none: every ingredient is an element of the same name
// and class, in the recipe's order (its text equal to the ingredient or starting with it, only
// letters and digits compared); between two items lies nothing or one short line, the heading;
// and before the first item, inside the block of the list that holds it, the same.
QList<IngredientHeading> ingredientHeadings(const xmlNode* root, const QStringList& ingredients);

} // namespace zelmora::web
