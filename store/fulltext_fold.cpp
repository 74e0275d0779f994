/*
 * Folds text for the full-text search one character at a time: widen turns half-width kana and
 * full-width ASCII into full-width kana and ASCII, voicedKatakana adds a voiced or semi-voiced
 * mark, and foldWide turns katakana into hiragana and Latin capitals into lower case. foldChar
 * applies widen, then foldWide. FoldTables runs each CP932 single byte and each lead/trail pair
 * through the converter and foldChar once. The matcher can then fold slot bytes by table lookup,
 * through the one instance tables() returns.
 */
#include "store/fulltext_fold.h"

#include <QString>

namespace zelmora::fulltext
{

// Half-width katakana U+FF61..U+FF9F as their full-width forms.
constexpr char16_t kHalfWidthKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};

char16_t widen(char16_t c)
{
    if (c >= 0xFF61 && c <= 0xFF9F)
        return kHalfWidthKana[c - 0xFF61];
    // Subtracting 0xFEE0 maps 0xFF01..0xFF5E onto 0x21..0x7E: Ａ (0xFF21) becomes 'A', which
    // foldWide then lowers.
    if (c >= 0xFF01 && c <= 0xFF5E)
        return char16_t(c - 0xFEE0); // full-width ASCII as ASCII
    return c;
}

// A full-width katakana with a voiced (or semi-voiced) mark, or 0 when it takes none.
char16_t voicedKatakana(char16_t kana, bool semi)
{
    // The ha row: its semi-voiced form lies two code points on (ハ 0x30CF, パ 0x30D1), its voiced
    // form one on.
    const bool hCol = kana == 0x30CF || kana == 0x30D2 || kana == 0x30D5 || kana == 0x30D8 || kana == 0x30DB;
    if (semi)
        return hCol ? char16_t(kana + 2) : 0;
    if (kana == 0x30A6)
        return 0x30F4; // ヴ
    if (kana == 0x30FD)
        return 0x30FE; // ヾ
    // From カ to ヂ each unvoiced kana sits at an even offset with its voiced form next; the small ッ
    // breaks the run, so ツ, テ and ト are listed by hand.
    const bool kToT = (kana >= 0x30AB && kana <= 0x30C2 && (kana - 0x30AB) % 2 == 0) || kana == 0x30C4 ||
                      kana == 0x30C6 || kana == 0x30C8;
    return kToT || hCol ? char16_t(kana + 1) : 0;
}

// One character as it is compared: widened, katakana as hiragana (ヵ and ヶ as ゖ), Latin
// letters in lower case.
char16_t foldWide(char16_t c)
{
    if (c >= 'A' && c <= 'Z')
        return char16_t(c + 32);
    if (c == 0x30F5 || c == 0x30F6 || c == 0x3095)
        return kCounterKe; // ヵ, ヶ and ゕ as ゖ
    if (c >= 0x30A1 && c <= 0x30F4)
        return char16_t(c - 0x60);
    if (c == 0x30FD || c == 0x30FE)
        return char16_t(c - 0x60); // ヽヾ as ゝゞ
    return c;
}

char16_t foldChar(char16_t c)
{
    return foldWide(widen(c));
}

FoldTables::FoldTables()
{
    QString decoded;
    for (int b = 0; b < 256; ++b) {
        if (cp932::isLeadByte(static_cast<unsigned char>(b)))
            continue;
        const char byte = char(b);
        cp932::decodeInto(decoded, &byte, 1);
        // A byte that does not decode to exactly one character folds as U+FFFD.
        const char16_t c = decoded.size() == 1 ? decoded.at(0).unicode() : char16_t(0xFFFD);
        single[size_t(b)] = foldChar(c);
        // Only half-width kana get voiced entries: ｶ widens to カ, whose voiced ガ is stored folded
        // as が.
        if (c >= 0xFF61 && c <= 0xFF9F) {
            if (const char16_t v = voicedKatakana(widen(c), false))
                voiced[size_t(b)] = foldWide(v);
            if (const char16_t v = voicedKatakana(widen(c), true))
                semiVoiced[size_t(b)] = foldWide(v);
        }
    }
    // False for a lead byte and for a kana that can take a mark, since the next byte may belong to
    // it.
    for (int b = 0; b < 256; ++b)
        endsChar[size_t(b)] =
            !cp932::isLeadByte(static_cast<unsigned char>(b)) && voiced[size_t(b)] == 0 && semiVoiced[size_t(b)] == 0;
    for (int lead = 0; lead < 256; ++lead) {
        if (!cp932::isLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char bytes[2] = {char(lead), char(trail)};
            cp932::decodeInto(decoded, bytes, 2);
            // A pair that does not decode to one real character stays 0, which unitAt reads as no
            // pair.
            if (decoded.size() == 1 && decoded.at(0) != QChar(0xFFFD))
                pair[size_t(leadIndex(static_cast<unsigned char>(lead)) * 256 + trail)] =
                    foldChar(decoded.at(0).unicode());
        }
    }
}

const FoldTables& tables()
{
    static const FoldTables t;
    return t;
}

} // namespace zelmora::fulltext
