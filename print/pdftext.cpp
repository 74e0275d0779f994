#include "print/pdftext.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

namespace zelmora::print
{
namespace
{

// A stretch of the PDF to be replaced by other bytes.
struct Replacement {
    qsizetype start = 0;
    qsizetype end = 0;
    QByteArray bytes;
};

// The cross-reference table as Qt writes it: one section from object 0, one line per object.
struct Xref {
    qsizetype start = 0;       // of the "xref" keyword
    qsizetype trailer = 0;     // of the "trailer" keyword
    qsizetype startxref = 0;   // of the "startxref" keyword
    QList<QByteArray> entries; // each line without its end of line
};

std::optional<Xref> readXref(const QByteArray& pdf)
{
    Xref xref;
    xref.startxref = pdf.lastIndexOf("startxref");
    if (xref.startxref < 0)
        return {};
    bool ok = false;
    xref.start = pdf.mid(xref.startxref + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || xref.start <= 0 || xref.start >= xref.startxref)
        return {};
    QList<QByteArray> lines = pdf.mid(xref.start, xref.startxref - xref.start).split('\n');
    if (lines.size() < 3 || lines[0].trimmed() != "xref")
        return {};
    const QList<QByteArray> section = lines[1].trimmed().split(' ');
    const int count = section.value(1).toInt(&ok);
    if (section.size() != 2 || section[0] != "0" || !ok || count < 1 || lines.size() < count + 3)
        return {};
    for (int i = 0; i < count; ++i) {
        const QByteArray line = lines[2 + i].trimmed();
        if (line.size() != 18 || (line.back() != 'n' && line.back() != 'f'))
            return {};
        xref.entries << line;
    }
    xref.trailer = pdf.indexOf("trailer", xref.start);
    if (xref.trailer < 0 || xref.trailer > xref.startxref)
        return {};
    return xref;
}

qsizetype objectOffset(const Xref& xref, int object)
{
    if (object <= 0 || object >= xref.entries.size() || !xref.entries[object].endsWith('n'))
        return -1;
    return xref.entries[object].left(10).toLongLong();
}

// The code to text pairs of a ToUnicode CMap (bfchar and bfrange), the text as UTF-16.
std::optional<QMap<uint, QString>> readCMap(const QByteArray& cmap)
{
    static const QRegularExpression section(QStringLiteral("begin(bfchar|bfrange)(.*?)end\\1"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]*)>|\\[|\\]"));
    auto utf16 = [](const QString& hex) {
        QString text;
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
            text += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
        return text;
    };
    QMap<uint, QString> map;
    for (const QRegularExpressionMatch& s : section.globalMatch(QString::fromLatin1(cmap))) {
        QStringList tokens;
        for (const QRegularExpressionMatch& t : token.globalMatch(s.captured(2)))
            tokens << t.captured(0);
        const bool ranges = s.captured(1) == QLatin1String("bfrange");
        qsizetype i = 0;
        while (i < tokens.size()) {
            auto hexAt = [&](qsizetype at) -> std::optional<QString> {
                if (at >= tokens.size() || !tokens[at].startsWith(QLatin1Char('<')))
                    return {};
                return tokens[at].mid(1, tokens[at].size() - 2);
            };
            const std::optional<QString> low = hexAt(i);
            if (!low)
                return {};
            if (!ranges) {
                const std::optional<QString> text = hexAt(i + 1);
                if (!text)
                    return {};
                map.insert(low->toUInt(nullptr, 16), utf16(*text));
                i += 2;
                continue;
            }
            const std::optional<QString> high = hexAt(i + 1);
            if (!high || i + 2 >= tokens.size())
                return {};
            const uint first = low->toUInt(nullptr, 16), last = high->toUInt(nullptr, 16);
            if (last < first)
                return {};
            if (tokens[i + 2] == QLatin1String("[")) {
                i += 3;
                for (uint code = first; code <= last; ++code, ++i) {
                    const std::optional<QString> text = hexAt(i);
                    if (!text)
                        return {};
                    map.insert(code, utf16(*text));
                }
                if (i >= tokens.size() || tokens[i] != QLatin1String("]"))
                    return {};
                ++i;
            } else {
                QString text = utf16(*hexAt(i + 2));
                for (uint code = first; code <= last && !text.isEmpty(); ++code) {
                    map.insert(code, text);
                    text.back() = QChar(char16_t(text.back().unicode() + 1));
                }
                i += 3;
            }
        }
    }
    return map;
}

QByteArray writeCMap(const QMap<uint, QString>& map)
{
    QByteArray out = "/CIDInit /ProcSet findresource begin\n"
                     "12 dict begin\n"
                     "begincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n"
                     "/CMapType 2 def\n"
                     "1 begincodespacerange\n"
                     "<0000> <FFFF>\n"
                     "endcodespacerange\n";
    // At most 100 pairs in one bfchar section.
    for (auto it = map.cbegin(); it != map.cend();) {
        QByteArray pairs;
        int n = 0;
        for (; it != map.cend() && n < 100; ++it, ++n) {
            pairs += '<' + QByteArray::number(it.key(), 16).rightJustified(4, '0').toUpper() + "> <";
            for (QChar unit : it.value())
                pairs += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
            pairs += ">\n";
        }
        out += QByteArray::number(n) + " beginbfchar\n" + pairs + "endbfchar\n";
    }
    out += "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end\n"
           "end\n";
    return out;
}

QString fromUcs4(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// Which printed characters each face draws with each glyph.
class SharedGlyphs
{
public:
    SharedGlyphs(const QSet<char32_t>& printed, const QList<QRawFont>& fonts) : fonts_(fonts)
    {
        for (const QRawFont& font : fonts_) {
            QHash<quint32, QList<char32_t>> byGlyph;
            for (char32_t c : printed) {
                const quint32 glyph = glyphOf(font, c);
                if (glyph != 0)
                    byGlyph[glyph] << c;
            }
            printedByGlyph_ << byGlyph;
        }
    }

    // The printed character that a glyph named by text stands for; text when none or it alone.
    QString printedFor(const QString& text) const
    {
        const QList<uint> ucs4 = text.toUcs4();
        if (ucs4.size() != 1)
            return text;
        QList<char32_t> candidates;
        for (qsizetype f = 0; f < fonts_.size(); ++f) {
            const quint32 glyph = glyphOf(fonts_[f], ucs4[0]);
            if (glyph == 0)
                continue;
            for (char32_t c : printedByGlyph_[f].value(glyph))
                if (!candidates.contains(c))
                    candidates << c;
        }
        if (candidates.isEmpty())
            return text;
        // A character that is its own compatibility form (角, not ⾓) before one that is not;
        // then the higher code point (・ before ‧).
        auto rank = [](char32_t c) {
            const QString s = fromUcs4(c);
            return std::pair(s.normalized(QString::NormalizationForm_KC) == s, c);
        };
        return fromUcs4(*std::max_element(candidates.cbegin(), candidates.cend(),
                                          [&](char32_t a, char32_t b) { return rank(a) < rank(b); }));
    }

private:
    static quint32 glyphOf(const QRawFont& font, char32_t c)
    {
        const QString s = fromUcs4(c);
        quint32 glyphs[2] = {0, 0};
        int count = 2;
        if (!font.glyphIndexesForChars(s.constData(), int(s.size()), glyphs, &count) || count != 1)
            return 0;
        return glyphs[0];
    }

    QList<QRawFont> fonts_;
    QList<QHash<quint32, QList<char32_t>>> printedByGlyph_;
};

} // namespace

QByteArray withPrintedText(const QByteArray& pdf, const QSet<char32_t>& printed, const QList<QRawFont>& fonts)
{
    const std::optional<Xref> xref = readXref(pdf);
    if (!xref)
        return pdf;
    const SharedGlyphs shared(printed, fonts);

    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    static const QRegularExpression stream(
        QStringLiteral("(\\d+) 0 obj\\s*<<\\s*/Length (\\d+)\\s*>>\\s*stream\\r?\\n"));
    std::vector<Replacement> replacements;
    QSet<int> done;
    const QString head = QString::fromLatin1(pdf.left(xref->start));
    for (const QRegularExpressionMatch& ref : toUnicode.globalMatch(head)) {
        const int object = ref.captured(1).toInt();
        if (done.contains(object))
            continue;
        done.insert(object);
        const qsizetype at = objectOffset(*xref, object);
        if (at < 0)
            return pdf;
        const QRegularExpressionMatch m =
            stream.match(head, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch() || m.captured(1).toInt() != object)
            return pdf;
        const qsizetype dataStart = m.capturedEnd(0);
        const qsizetype length = m.captured(2).toLongLong();
        if (dataStart + length > xref->start)
            return pdf;
        std::optional<QMap<uint, QString>> map = readCMap(pdf.mid(dataStart, length));
        if (!map)
            return pdf;
        for (QString& text : *map)
            text = shared.printedFor(text);
        const QByteArray cmap = writeCMap(*map);
        Replacement r;
        r.start = at;
        r.end = dataStart + length;
        r.bytes = QByteArray::number(object) + " 0 obj\n<< /Length " + QByteArray::number(cmap.size()) +
                  " >>\nstream\n" + cmap;
        replacements.push_back(std::move(r));
    }
    if (replacements.empty())
        return pdf;
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.start < b.start; });

    QByteArray out;
    out.reserve(pdf.size() + 4096);
    qsizetype from = 0;
    for (const Replacement& r : replacements) {
        if (r.start < from)
            return pdf;
        out += QByteArrayView(pdf).sliced(from, r.start - from);
        out += r.bytes;
        from = r.end;
    }
    out += QByteArrayView(pdf).sliced(from, xref->start - from);

    // Every object moves by what was replaced before it.
    auto moved = [&](qsizetype offset) {
        qsizetype shift = 0;
        for (const Replacement& r : replacements)
            if (r.end <= offset)
                shift += r.bytes.size() - (r.end - r.start);
        return offset + shift;
    };
    const qsizetype newXref = out.size();
    out += "xref\n0 " + QByteArray::number(xref->entries.size()) + '\n';
    for (const QByteArray& entry : xref->entries) {
        if (entry.endsWith('n'))
            out += QByteArray::number(moved(entry.left(10).toLongLong())).rightJustified(10, '0') + entry.mid(10);
        else
            out += entry;
        out += " \n";
    }
    out += QByteArrayView(pdf).sliced(xref->trailer, xref->startxref - xref->trailer);
    out += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
    return out;
}

} // namespace zelmora::print
