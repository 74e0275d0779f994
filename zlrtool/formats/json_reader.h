#pragma once

#include "store/error.h"
#include "store/recipe_record.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace zlrtool
{

// Reads the recipes of a JSON export (the object export writes, or its "recipes" list
// alone). Texts come back as stored; a missing stamp is the current time. Fails with
// BadContent, its detail saying what is wrong and where.
std::optional<QList<zelmora::RecipeRecord>> readRecipesJson(const QByteArray& json, zelmora::Error* error = nullptr);

} // namespace zlrtool
