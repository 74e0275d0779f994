#include "recipeweb/plain_text.h"

#include "recipeweb/html_tree.h"

#include <libxml/tree.h>

namespace zelmora::web
{
namespace
{

// White space inside a line: ASCII blanks, no-break spaces and the like. The ideographic
// space (U+3000) is part of Japanese text and kept inside a line.
bool isBlank(QChar c)
{
    return c != QChar(0x3000) && (c.isSpace() || c == QChar(0x200B));
}

QString tidyLine(const QString& line)
{
    QString out;
    out.reserve(line.size());
    bool pendingSpace = false;
    for (const QChar c : line) {
        if (isBlank(c)) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out += QLatin1Char(' ');
        pendingSpace = false;
        out += c;
    }
    while (!out.isEmpty() && out.back() == QChar(0x3000))
        out.chop(1);
    qsizetype start = 0;
    while (start < out.size() && out.at(start) == QChar(0x3000))
        ++start;
    return out.mid(start);
}

bool needsMarkupParse(const QString& text)
{
    return text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('&'));
}

} // namespace

QStringList tidyLines(const QString& text)
{
    QStringList lines;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normalized.replace(QChar(0x2028), QLatin1Char('\n'));
    normalized.replace(QChar(0x2029), QLatin1Char('\n'));
    for (const QString& line : normalized.split(QLatin1Char('\n'))) {
        QString t = tidyLine(line);
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

QStringList plainLines(const QString& text)
{
    if (!needsMarkupParse(text))
        return tidyLines(text);
    // A line break in the source text ends a line too, as the page's author wrote it.
    QString marked = text;
    marked.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    marked.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    const QByteArray utf8 = QStringLiteral("<body>%1</body>").arg(marked).toUtf8();
    const html::Document doc = html::parse(utf8.constData(), utf8.size());
    if (!doc)
        return tidyLines(text);
    return tidyLines(html::innerText(xmlDocGetRootElement(doc.get())));
}

QString plainText(const QString& text)
{
    return plainLines(text).join(QLatin1Char('\n'));
}

} // namespace zelmora::web
