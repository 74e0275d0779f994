#pragma once

#include <QByteArray>
#include <QString>

namespace zelmora
{

// Code page 932 (the Windows form of Shift_JIS) through glibc's iconv.
// The single bytes 0x80, 0xA0 and 0xFD-0xFF have no CP932 character; they decode to
// U+0080 and U+F8F0-U+F8F3 and encode back, so such bytes survive an edit.
namespace cp932
{

// True when the system converts code page 932 both ways (a stripped runtime may lack glibc's
// gconv modules; every text would then turn into U+FFFD and "?").
bool available();
// For tests: makes available() answer false while set.
void simulateMissingConverter(bool missing);

// Decodes len bytes. A byte pair that is not a CP932 character becomes U+FFFD.
QString decode(const char* data, qsizetype len);
inline QString decode(const QByteArray& bytes)
{
    return decode(bytes.constData(), bytes.size());
}
// The same into out, reusing its storage: for loops that decode many short fields.
void decodeInto(QString& out, const char* data, qsizetype len);

// Encodes text; a character CP932 cannot hold becomes '?' and sets *replaced.
QByteArray encode(const QString& text, bool* replaced = nullptr);

// True when byte b starts a double-byte character.
constexpr bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Writes text into a field of width bytes: cut at a character boundary (a double-byte
// character that does not fit is dropped whole), padded with spaces.
// *cut is set when the text did not fit.
void encodeField(const QString& text, char* field, qsizetype width, bool* replaced = nullptr, bool* cut = nullptr);

} // namespace cp932
} // namespace zelmora
