#include "recipeweb/field_report.h"

#include "store/cp932.h"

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
        if (replaced && used <= width && !found.contains(ch))
            found += ch;
    }
    return found;
}

} // namespace

QList<FieldIssue> fieldIssues(const RecipeRecord& rec)
{
    QList<FieldIssue> issues;
    QByteArray scratch(field::MethodWidth, '\0');
    for (const TextField& f : TEXT_FIELDS) {
        bool replaced = false, cut = false;
        cp932::encodeField(rec.*f.member, scratch.data(), f.width, &replaced, &cut);
        if (!replaced && !cut)
            continue;
        issues.append({&f, cut, replaced ? replacedCharacters(rec.*f.member, f.width) : QString()});
    }
    return issues;
}

} // namespace zelmora::web
