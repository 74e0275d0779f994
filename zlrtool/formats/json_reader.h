#pragma once

#include "store/error.h"
#include "store/recipe_record.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace zlrtool
{

// Reads the recipes of a JSON export (the object export writes, or its "recipes" list
// alone) as a stream, without building the document: calls visit(rec) for each recipe in
// order (visit may be null, to check the export whole) and sets *count to their number.
// Texts come back as stored; a missing stamp is the current time. Fails with BadContent, its
// detail saying what is wrong and where; recipes before a wrong entry were given to visit
// by then, so a caller that must take all or none checks the export first.
bool readRecipesJson(const QByteArray& json, const std::function<void(const zelmora::RecipeRecord&)>& visit,
                     qsizetype* count, zelmora::Error* error = nullptr);

} // namespace zlrtool
