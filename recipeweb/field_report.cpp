/*
 * Reports, field by field, what storing a recipe in code page 932 loses: lines the mapping
 * dropped, an end cut at the field's width, and characters stored as "?". fieldIssues encodes each
 * field into one scratch buffer, and only for a field with replacements does it call
 * replacedCharacters to list them.
 */
#include "recipeweb/field_report.h"

#include "store/cp932.h"

#include <algorithm>

namespace zelmora::web
{
namespace
{

// The characters of text that become "?" within the first width bytes the field keeps.
QString replacedCharacters(const QString& text, int width)
{
    QString found;
    qsizetype used = 0;
    for (qsizetype i = 0; i < text.size() && used < width;) {
        // One character: a surrogate pair is one.
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        i += len;
        bool replaced = false;
        used += cp932::encode(ch, &replaced).size();
        // A replaced character whose bytes end past width is cut off rather than stored as "?", so
        // it is not listed.
        if (replaced && used <= width && !found.contains(ch))
            found += ch;
    }
    return found;
}

} // namespace

QList<FieldIssue> fieldIssues(const RecipeRecord& rec, const QList<DroppedLines>& dropped)
{
    QList<FieldIssue> issues;
    // The same buffer is reused for every field, so no field's width may exceed
    // field::MethodWidth.
    QByteArray scratch(field::MethodWidth, '\0');
    for (const TextField& f : TEXT_FIELDS) {
        bool replaced = false, cut = false;
        cp932::encodeField(rec.*f.member, scratch.data(), f.width, &replaced, &cut);
        const auto lost =
            std::find_if(dropped.begin(), dropped.end(), [&](const DroppedLines& d) { return d.field == &f; });
        if (!replaced && !cut && lost == dropped.end())
            continue;
        FieldIssue issue;
        issue.field = &f;
        issue.cut = cut;
        if (replaced)
            issue.replaced = replacedCharacters(rec.*f.member, f.width);
        if (lost != dropped.end()) {
            issue.lines = lost->lines;
            issue.keptLines = lost->keptLines;
        }
        issues.append(issue);
    }
    return issues;
}

} // namespace zelmora::web
