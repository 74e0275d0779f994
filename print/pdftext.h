#pragma once

#include <QByteArray>
#include <QList>
#include <QRawFont>
#include <QSet>

namespace zelmora::print
{

// Mends the text layer of a PDF written by QPdfWriter. A font that maps several characters to
// one glyph (角 and the radical ⾓, ・ and ‧) makes Qt name the lowest of them in the font's
// ToUnicode map, whichever was drawn. printed holds every character drawn and fonts the faces
// they were drawn in: each glyph is mapped back to the character of printed that shares it in
// one of those faces (when several do, to the one that is not a compatibility form). Returns
// the PDF with its ToUnicode maps rewritten and its cross-reference table moved to match, or
// the PDF as it was when it is not laid out as Qt writes it.
QByteArray withPrintedText(const QByteArray& pdf, const QSet<char32_t>& printed, const QList<QRawFont>& fonts);

} // namespace zelmora::print
