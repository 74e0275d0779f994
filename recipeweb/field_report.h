#pragma once

#include "store/recipe_record.h"
#include "store/text_fields.h"

#include <QList>
#include <QString>

namespace zelmora::web
{

// What storing a text field does to it.
struct FieldIssue {
    const TextField* field;
    bool cut = false; // longer than its width: the end is not stored
    QString replaced; // the characters (each once) that code page 932 cannot hold, stored as "?"
};

// The fields of rec that the store cuts or stores with "?", in field order.
QList<FieldIssue> fieldIssues(const RecipeRecord& rec);

} // namespace zelmora::web
