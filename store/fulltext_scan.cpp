#include "store/fulltext_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelmora::fulltext
{
namespace
{

using Bytes16 = unsigned char __attribute__((vector_size(16)));

inline Bytes16 load16(const unsigned char* p)
{
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Bytes16 splat16(unsigned char b)
{
    Bytes16 v;
    std::memset(&v, b, sizeof v);
    return v;
}

inline bool anySet(Bytes16 v)
{
    quint64 w[2];
    std::memcpy(w, &v, sizeof w);
    return (w[0] | w[1]) != 0;
}

// Bit i set when byte i of v is 0xFF (v holds only 0x00 and 0xFF).
inline unsigned bitsOf(Bytes16 v)
{
#if defined(__SSE2__)
    __m128i x;
    std::memcpy(&x, &v, sizeof x);
    return unsigned(_mm_movemask_epi8(x));
#else
    unsigned bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= unsigned(v[i] & 1) << i;
    return bits;
#endif
}

// Up to this many forms of a first character are looked for 16 bytes at a time (a counter's
// ka or ke in a query has eight); a character with more (only U+FFFD, which every lone lead
// byte reads as) is looked for byte by byte.

// Calls at(p), in order, for each p in [begin, end) where one of the forms starts, until it
// returns true; returns that p, or nullptr. The bytes up to limit (>= end) may be read.
template <typename At>
const unsigned char* eachStart(const unsigned char* begin, const unsigned char* end, const unsigned char* limit,
                               const std::vector<TextQuery::Start>& forms, At&& at)
{
    const unsigned char* p = begin;
    if (forms.size() <= kVectorForms) {
        // A one-byte form takes any second byte.
        Bytes16 firsts[kVectorForms], seconds[kVectorForms], anySecond[kVectorForms];
        const size_t n = forms.size();
        for (size_t i = 0; i < n; ++i) {
            firsts[i] = splat16(forms[i].first);
            seconds[i] = splat16(forms[i].second);
            anySecond[i] = splat16(forms[i].pair ? 0 : 0xFF);
        }
        // Each step reads p[0..16].
        for (; p < end && limit - p > 16; p += 16) {
            const Bytes16 v0 = load16(p), v1 = load16(p + 1);
            Bytes16 hits = {};
            for (size_t i = 0; i < n; ++i)
                hits |= Bytes16(v0 == firsts[i]) & (Bytes16(v1 == seconds[i]) | anySecond[i]);
            if (!anySet(hits))
                continue;
            for (unsigned bits = bitsOf(hits); bits != 0; bits &= bits - 1) {
                const unsigned char* q = p + std::countr_zero(bits);
                if (q >= end)
                    return nullptr;
                if (at(q))
                    return q;
            }
        }
    }
    for (; p < end; ++p) {
        for (const TextQuery::Start& f : forms) {
            if (*p == f.first && (!f.pair || (p + 1 < end && p[1] == f.second))) {
                if (at(p))
                    return p;
                break;
            }
        }
    }
    return nullptr;
}

} // namespace

const unsigned char* findWord(const FoldTables& t, const unsigned char* text, const unsigned char* end,
                              const unsigned char* limit, std::u16string_view word,
                              const std::vector<TextQuery::Start>& forms, qsizetype* length)
{
    size_t which = 0;
    const std::u16string_view one[] = {word};
    return findAnyWord(t, text, end, limit, one, forms, length, &which);
}

const unsigned char* findAnyWord(const FoldTables& t, const unsigned char* text, const unsigned char* end,
                                 const unsigned char* limit, std::span<const std::u16string_view> words,
                                 const std::vector<TextQuery::Start>& forms, qsizetype* length, size_t* which)
{
    const unsigned char* boundary = text; // the walk from the field's start, as far as needed
    return eachStart(text, end, limit, forms, [&](const unsigned char* p) {
        qsizetype n = 0;
        for (size_t w = 0; w < words.size() && n == 0; ++w) {
            n = spelt(t, p, end, words[w]);
            *which = w;
        }
        if (n == 0)
            return false;
        // The walk may start after the last byte before p that ends a character.
        const unsigned char* from = p;
        while (from > boundary && !t.endsChar[from[-1]])
            --from;
        boundary = std::max(boundary, from);
        while (boundary < p)
            boundary += unitAt(t, boundary, end).length;
        if (boundary != p)
            return false; // p lies inside a character
        *length = n;
        return true;
    });
}
// The end of a field's text: the padding (0x20, never part of a double-byte character) cut off.
const unsigned char* textEnd(const unsigned char* begin, const unsigned char* end)
{
    const Bytes16 spaces = splat16(' ');
    while (end - begin >= 64) {
        const Bytes16 other = (load16(end - 64) ^ spaces) | (load16(end - 48) ^ spaces) | (load16(end - 32) ^ spaces) |
                              (load16(end - 16) ^ spaces);
        if (anySet(other))
            break;
        end -= 64;
    }
    while (end - begin >= 16 && !anySet(load16(end - 16) ^ spaces))
        end -= 16;
    while (end > begin && end[-1] == ' ')
        --end;
    return end;
}

} // namespace zelmora::fulltext
