#pragma once

#include "store/recipe_record.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace zlrtool
{

// Reads the recipes of a JSON export (the object export writes, or its "recipes" list
// alone). Texts come back as stored; a missing stamp is the current time. On failure sets
// error to what is wrong and where, and returns false.
bool readRecipesJson(const QByteArray& json, QList<zelmora::RecipeRecord>* recipes, QString* error);

} // namespace zlrtool
