#pragma once

#include <QString>
#include <QStringList>

namespace zelmora::web
{

// A text from a page as plain text: markup removed (block elements and <br> end a line),
// entities decoded, each line's white space collapsed and trimmed, empty lines dropped.
// Lines are joined with "\n".
QString plainText(const QString& text);

// The same as separate lines.
QStringList plainLines(const QString& text);

// The lines of a plain text tidied: white space collapsed and trimmed, empty lines dropped.
QStringList tidyLines(const QString& text);

} // namespace zelmora::web
