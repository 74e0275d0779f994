#include "store/json_string.h"

namespace zelmora
{

void appendJsonString(QByteArray& out, const QString& text, JsonEscape escape)
{
    static const char hex[] = "0123456789abcdef";
    const bool inScript = escape == JsonEscape::InScript;
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != '"' && c != '\\' && !(inScript && (c == '<' || c == '>' || c == '&'))) {
            out += ch;
            continue;
        }
        out += '\\';
        switch (c) {
        case '"':
            out += '"';
            continue;
        case '\\':
            out += '\\';
            continue;
        case '\n':
            out += 'n';
            continue;
        case '\r':
            out += 'r';
            continue;
        case '\t':
            out += 't';
            continue;
        case '\b':
        case '\f':
            if (!inScript) {
                out += c == '\b' ? 'b' : 'f';
                continue;
            }
            break;
        default:
            break;
        }
        out += "u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    out += '"';
}

} // namespace zelmora
