/*
 * Converts between CP932 bytes and UTF-16 through one iconv descriptor per direction per thread.
 * When iconv rejects a unit, that unit is handled alone. The five stray single bytes map to fixed
 * characters and back, and anything else becomes U+FFFD on decode or '?' on encode; conversion
 * then resumes after it. encodeField builds on encode to fill a fixed-width, space-padded field
 * without splitting a double-byte character.
 */
#include "store/cp932.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace zelmora::cp932
{
namespace
{

// iconv descriptors are costly to open; one pair per thread serves every call.
class Converter
{
public:
    // iconv_open returns (iconv_t)-1 on failure, which valid() tests; only a valid descriptor is
    // closed.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get()
    {
        // Clears any state left by an earlier call that stopped partway, so each conversion starts
        // fresh.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // reset shift state
        return cd_;
    }

private:
    iconv_t cd_;
};

Converter& decoder()
{
    // thread_local keeps a descriptor from being used by two threads at once. Each thread opens
    // its own on first use.
    thread_local Converter c("UTF-16LE", "CP932");
    return c;
}

Converter& encoder()
{
    thread_local Converter c("CP932", "UTF-16LE");
    return c;
}

bool missingForTest = false;

// strayByteChar and strayByteFor are inverses over the same five pairs; 0 and -1 mean the value
// has no pair.
char16_t strayByteChar(unsigned char b)
{
    switch (b) {
    case 0x80:
        return 0x0080;
    case 0xA0:
        return 0xF8F0;
    case 0xFD:
        return 0xF8F1;
    case 0xFE:
        return 0xF8F2;
    case 0xFF:
        return 0xF8F3;
    default:
        return 0;
    }
}

int strayByteFor(char16_t c)
{
    switch (c) {
    case 0x0080:
        return 0x80;
    case 0xF8F0:
        return 0xA0;
    case 0xF8F1:
        return 0xFD;
    case 0xF8F2:
        return 0xFE;
    case 0xF8F3:
        return 0xFF;
    default:
        return -1;
    }
}

} // namespace

bool available()
{
    return !missingForTest && decoder().valid() && encoder().valid();
}

void simulateMissingConverter(bool missing)
{
    missingForTest = missing;
}

QString decode(const char* data, qsizetype len)
{
    QString out;
    decodeInto(out, data, len);
    return out;
}

void decodeInto(QString& out, const char* data, qsizetype len)
{
    // A zero or negative length gives an empty string.
    if (len <= 0) {
        out.clear();
        return;
    }
    // Every CP932 byte gives at most one UTF-16 code unit.
    out.resize(len);
    auto* outBegin = reinterpret_cast<char*>(out.data());
    char* o = outBegin;
    // Measured in bytes, two for each code unit reserved.
    size_t outLeft = size_t(len) * 2;
    char* in = const_cast<char*>(data);
    size_t inLeft = size_t(len);

    Converter& conv = decoder();
    // Without a descriptor the loop takes every byte as rejected, so the text becomes U+FFFD apart
    // from stray bytes.
    iconv_t cd = conv.valid() ? conv.get() : nullptr;
    auto put = [&](char16_t c) {
        std::memcpy(o, &c, 2);
        o += 2;
        outLeft -= 2;
    };
    while (inLeft > 0) {
        // iconv stops at the first byte it cannot convert and leaves in pointing at it. Only that
        // one byte is replaced, and the next byte starts a new attempt; a lone lead byte at the
        // end is handled the same way.
        if (cd && iconv(cd, &in, &inLeft, &o, &outLeft) != size_t(-1))
            break;
        if (inLeft == 0)
            break;
        // A byte iconv could not take: keep the stray single bytes, mark anything else.
        const auto b = static_cast<unsigned char>(*in);
        const char16_t stray = strayByteChar(b);
        put(stray ? stray : char16_t(0xFFFD));
        ++in;
        --inLeft;
    }
    // Shrinks to the code units actually written.
    out.resize((o - outBegin) / 2);
}

QByteArray encode(const QString& text, bool* replaced)
{
    QByteArray out;
    if (text.isEmpty())
        return out;
    // A UTF-16 code unit never needs more than two CP932 bytes.
    out.resize(text.size() * 2);
    char* o = out.data();
    size_t outLeft = size_t(out.size());
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units));
    size_t inLeft = size_t(text.size()) * 2;

    Converter& conv = encoder();
    iconv_t cd = conv.valid() ? conv.get() : nullptr;
    while (inLeft > 0) {
        if (cd && iconv(cd, &in, &inLeft, &o, &outLeft) != size_t(-1))
            break;
        if (inLeft == 0)
            break;
        const auto* unit = reinterpret_cast<const char16_t*>(in);
        size_t skip = 2;
        const int stray = strayByteFor(*unit);
        if (stray >= 0) {
            *o++ = char(stray);
        } else {
            *o++ = '?';
            if (replaced)
                *replaced = true;
            // A surrogate pair is one character: one '?' for both halves.
            if (QChar::isHighSurrogate(*unit) && inLeft >= 4 && QChar::isLowSurrogate(unit[1]))
                skip = 4;
        }
        // Counts the one byte just written against the space left.
        --outLeft;
        in += skip;
        inLeft -= skip;
    }
    out.resize(o - out.data());
    return out;
}

void encodeField(const QString& text, char* field, qsizetype width, bool* replaced, bool* cut)
{
    const QByteArray bytes = encode(text, replaced);
    qsizetype keep = bytes.size();
    // Example: width 3 and "あい" encoded as 4 bytes. pos goes 0 to 2, the second lead byte would
    // need bytes 2 to 3, 4 > 3 stops the walk, 2 bytes are kept and 1 space pads the field.
    if (keep > width) {
        if (cut)
            *cut = true;
        // Walk character boundaries so a double-byte character is never split.
        qsizetype pos = 0;
        while (pos < width) {
            // Steps skip whole characters, so a trail byte is never read as a lead byte.
            const qsizetype step = isLeadByte(static_cast<unsigned char>(bytes[pos])) ? 2 : 1;
            if (pos + step > width)
                break;
            pos += step;
        }
        keep = pos;
    }
    std::memcpy(field, bytes.constData(), size_t(keep));
    // Pads the rest with spaces; when keep equals width nothing is written.
    std::memset(field + keep, ' ', size_t(width - keep));
}

} // namespace zelmora::cp932
