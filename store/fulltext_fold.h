#pragma once

// How the full-text search folds text: one character at a time, and on CP932 bytes through
// small tables. Shared by the files of the search; not for its users.

#include "store/cp932.h"

#include <QtGlobal>
#include <array>
#include <string_view>

namespace zelmora::fulltext
{

constexpr char16_t kHalfVoiced = 0xFF9E, kHalfSemiVoiced = 0xFF9F;

// The counters' small ヶ and ヵ, as compared: the small hiragana ke (CP932 holds neither small hiragana).
constexpr char16_t kCounterKe = 0x3096;
// What a query's ka or ke may stand for: noncharacters, which no folded text holds.
constexpr char16_t kKaKeOrCounter = 0xFDD0; // か, け or ヶ: a ヶ, or a ka or ke after a numeral
constexpr char16_t kKaOrCounter = 0xFDD1;   // か or ヶ
constexpr char16_t kKeOrCounter = 0xFDD2;   // け or ヶ
constexpr char16_t kNeverFolded = 0xFFFF;   // a query's noncharacter: matches nothing

// True when the query's unit want matches the text's folded unit got.
inline bool sameUnit(char16_t want, char16_t got)
{
    if (want == got)
        return true;
    if (want < kKaKeOrCounter || want > kKeOrCounter)
        return false;
    return got == kCounterKe || (got == u'か' && want != kKeOrCounter) || (got == u'け' && want != kKaOrCounter);
}

// Half-width katakana and full-width ASCII as their full-width and ASCII forms.
char16_t widen(char16_t c);
// A full-width katakana with a voiced (or semi-voiced) mark, or 0 when it takes none.
char16_t voicedKatakana(char16_t kana, bool semi);
// One character as it is compared: widened, katakana as hiragana (ヵ and ヶ as ゖ), Latin
// letters in lower case.
char16_t foldWide(char16_t c);
char16_t foldChar(char16_t c);

// ---- The same on CP932 bytes ----

constexpr int kLeadCount = 60; // 0x81..0x9F and 0xE0..0xFC

inline int leadIndex(unsigned char b)
{
    return b <= 0x9F ? b - 0x81 : b - 0xE0 + 31;
}

// A byte's or a pair's folded character, built once from the converter.
struct FoldTables {
    std::array<char16_t, 256> single{};            // a byte that stands alone
    std::array<char16_t, 256> voiced{};            // a half-width kana followed by ﾞ (0 when it takes none)
    std::array<char16_t, 256> semiVoiced{};        // … followed by ﾟ
    std::array<char16_t, kLeadCount * 256> pair{}; // a double-byte character; 0 when the pair is none
    std::array<bool, 256> endsChar{};              // a byte that never starts a two-byte character: one follows it

    FoldTables();
};

const FoldTables& tables();

constexpr unsigned char kByteVoiced = 0xDE, kByteSemiVoiced = 0xDF;

// One folded character of the text [p, end), which starts at p: its unit and its length in bytes.
struct Unit {
    char16_t c;
    int length;
};

inline Unit unitAt(const FoldTables& t, const unsigned char* p, const unsigned char* end)
{
    const unsigned char b = *p;
    if (b < 0x80)
        return {t.single[b], 1};
    if (cp932::isLeadByte(b)) {
        const char16_t c = p + 1 < end ? t.pair[size_t(leadIndex(b) * 256 + p[1])] : char16_t(0);
        return c ? Unit{c, 2} : Unit{char16_t(0xFFFD), 1}; // a lead byte without its trail byte is no character
    }
    if (p + 1 < end && (p[1] == kByteVoiced || p[1] == kByteSemiVoiced)) {
        if (const char16_t c = (p[1] == kByteVoiced ? t.voiced : t.semiVoiced)[b])
            return {c, 2};
    }
    return {t.single[b], 1};
}

// A word's units spelt by the characters from p on: the length in bytes, else 0. The caller
// knows p starts a character.
inline qsizetype spelt(const FoldTables& t, const unsigned char* p, const unsigned char* end, std::u16string_view word)
{
    const unsigned char* q = p;
    for (const char16_t c : word) {
        if (q >= end)
            return 0;
        const Unit u = unitAt(t, q, end);
        if (!sameUnit(c, u.c))
            return 0;
        q += u.length;
    }
    return q - p;
}

} // namespace zelmora::fulltext
