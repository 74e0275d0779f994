#pragma once

#include "recipeweb/schema_import.h"
#include "store/recipe_record.h"
#include "store/text_fields.h"

#include <QList>
#include <QString>

namespace zelmora::web
{

// What storing a text field does to it.
struct FieldIssue {
    const TextField* field = nullptr;
    bool cut = false; // longer than its width: the end is not stored
    // When the mapping left out whole lines (see DroppedLines): the page's lines and those kept.
    int lines = 0;
    int keptLines = 0;
    QString replaced; // the characters (each once) that code page 932 cannot hold, stored as "?"
};

// The fields of rec that lost lines (dropped, as the mapping gives it), that the store cuts or
// that it stores with "?", in field order.
QList<FieldIssue> fieldIssues(const RecipeRecord& rec, const QList<DroppedLines>& dropped = {});

} // namespace zelmora::web
