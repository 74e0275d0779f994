#pragma once

#include <QByteArray>
#include <QString>

namespace zelmora
{

// How a JSON string is spelled. Both spellings read back as the same text in any JSON reader.
enum class JsonEscape {
    // As Qt's JSON writer spells it: \" \\ \b \f \n \r \t, the other control characters as
    // \u00XX, everything else as it is (zlrtool's JSON export).
    Plain,
    // For a JSON text inside a web page's <script> element: "<", ">" and "&" as \u00XX too, so
    // no text ends the element or opens a comment in it; \b and \f as \u0008 and \u000c
    // (the JSON-LD of the web export).
    InScript,
};

// Appends text to out as a JSON string in UTF-8, quotes included: writing straight into a buffer
// is far faster than building a JSON document per recipe.
void appendJsonString(QByteArray& out, const QString& text, JsonEscape escape = JsonEscape::Plain);

} // namespace zelmora
