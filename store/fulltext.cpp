#include "store/fulltext.h"

#include "store/cp932.h"
#include "store/dish_kinds.h"
#include "store/fileio.h"
#include "store/recipe_record.h"
#include "store/text_fields.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelmora
{
namespace
{

// ---- Folding of one character (UTF-16) ----

// Half-width katakana U+FF61..U+FF9F as their full-width forms.
constexpr char16_t kHalfWidthKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};
constexpr char16_t kHalfVoiced = 0xFF9E, kHalfSemiVoiced = 0xFF9F;

char16_t widen(char16_t c)
{
    if (c >= 0xFF61 && c <= 0xFF9F)
        return kHalfWidthKana[c - 0xFF61];
    if (c >= 0xFF01 && c <= 0xFF5E)
        return char16_t(c - 0xFEE0); // full-width ASCII as ASCII
    return c;
}

// A full-width katakana with a voiced (or semi-voiced) mark, or 0 when it takes none.
char16_t voicedKatakana(char16_t kana, bool semi)
{
    const bool hCol = kana == 0x30CF || kana == 0x30D2 || kana == 0x30D5 || kana == 0x30D8 || kana == 0x30DB;
    if (semi)
        return hCol ? char16_t(kana + 2) : 0;
    if (kana == 0x30A6)
        return 0x30F4; // ヴ
    const bool kToT = (kana >= 0x30AB && kana <= 0x30C2 && (kana - 0x30AB) % 2 == 0) || kana == 0x30C4 ||
                      kana == 0x30C6 || kana == 0x30C8;
    return kToT || hCol ? char16_t(kana + 1) : 0;
}

// One character as it is compared: widened, katakana as hiragana, Latin letters in lower case.
char16_t foldWide(char16_t c)
{
    if (c >= 'A' && c <= 'Z')
        return char16_t(c + 32);
    if (c >= 0x30A1 && c <= 0x30F6)
        return char16_t(c - 0x60);
    if (c == 0x30FD || c == 0x30FE)
        return char16_t(c - 0x60); // ヽヾ as ゝゞ
    return c;
}

char16_t foldChar(char16_t c)
{
    return foldWide(widen(c));
}

// ---- The same on CP932 bytes ----

constexpr int kLeadCount = 60; // 0x81..0x9F and 0xE0..0xFC

int leadIndex(unsigned char b)
{
    return b <= 0x9F ? b - 0x81 : b - 0xE0 + 31;
}

struct FoldTables {
    std::array<char16_t, 256> single{};            // a byte that stands alone
    std::array<char16_t, 256> voiced{};            // a half-width kana followed by ﾞ (0 when it takes none)
    std::array<char16_t, 256> semiVoiced{};        // … followed by ﾟ
    std::array<char16_t, kLeadCount * 256> pair{}; // a double-byte character; 0 when the pair is none
    std::array<bool, 256> endsChar{};              // a byte that never starts a two-byte character: one follows it

    FoldTables()
    {
        QString decoded;
        for (int b = 0; b < 256; ++b) {
            if (cp932::isLeadByte(static_cast<unsigned char>(b)))
                continue;
            const char byte = char(b);
            cp932::decodeInto(decoded, &byte, 1);
            const char16_t c = decoded.size() == 1 ? decoded.at(0).unicode() : char16_t(0xFFFD);
            single[size_t(b)] = foldChar(c);
            if (c >= 0xFF61 && c <= 0xFF9F) {
                if (const char16_t v = voicedKatakana(widen(c), false))
                    voiced[size_t(b)] = foldWide(v);
                if (const char16_t v = voicedKatakana(widen(c), true))
                    semiVoiced[size_t(b)] = foldWide(v);
            }
        }
        for (int b = 0; b < 256; ++b)
            endsChar[size_t(b)] = !cp932::isLeadByte(static_cast<unsigned char>(b)) && voiced[size_t(b)] == 0 &&
                                  semiVoiced[size_t(b)] == 0;
        for (int lead = 0; lead < 256; ++lead) {
            if (!cp932::isLeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char bytes[2] = {char(lead), char(trail)};
                cp932::decodeInto(decoded, bytes, 2);
                if (decoded.size() == 1 && decoded.at(0) != QChar(0xFFFD))
                    pair[size_t(leadIndex(static_cast<unsigned char>(lead)) * 256 + trail)] =
                        foldChar(decoded.at(0).unicode());
            }
        }
    }
};

const FoldTables& tables()
{
    static const FoldTables t;
    return t;
}

// More threads than this gain nothing: the reads from the page cache share one memory bus.
constexpr int kMaxSearchThreads = 4;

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
qsizetype spelt(const FoldTables& t, const unsigned char* p, const unsigned char* end, std::u16string_view word)
{
    const unsigned char* q = p;
    for (const char16_t c : word) {
        if (q >= end)
            return 0;
        const Unit u = unitAt(t, q, end);
        if (u.c != c)
            return 0;
        q += u.length;
    }
    return q - p;
}

// ---- Scanning 16 bytes at a time ----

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

// Up to this many forms of a first character are looked for 16 bytes at a time; a character
// with more (only U+FFFD, which every lone lead byte reads as) is looked for byte by byte.
constexpr size_t kVectorForms = 6;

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

// The first match of word (whose first character takes the forms) in the field's text
// [text, end) that starts on a character boundary; its length in bytes goes to *length.
const unsigned char* findWord(const FoldTables& t, const unsigned char* text, const unsigned char* end,
                              const unsigned char* limit, std::u16string_view word,
                              const std::vector<TextQuery::Start>& forms, qsizetype* length)
{
    const unsigned char* boundary = text; // the walk from the field's start, as far as needed
    return eachStart(text, end, limit, forms, [&](const unsigned char* p) {
        const qsizetype n = spelt(t, p, end, word);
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

// ---- Fields ----

// A text field as the matcher reads it: where it lies in a slot, and its caption.
struct FieldSpan {
    SearchField field;
    int offset;
    int width;
    const char16_t* caption;
};

consteval FieldSpan span(SearchField searched, QString RecipeRecord::*member)
{
    const TextField& f = textField(member);
    return {searched, f.offset, f.width, f.caption};
}

// The text fields in the order they are searched; the kind is searched after the first.
constexpr FieldSpan kFields[] = {
    span(SearchField::DishName, &RecipeRecord::DishName),       span(SearchField::Note1, &RecipeRecord::Note1),
    span(SearchField::Ingredients, &RecipeRecord::Ingredients), span(SearchField::Method, &RecipeRecord::Method),
    span(SearchField::Nutrients, &RecipeRecord::Nutrients),     span(SearchField::Note2, &RecipeRecord::Note2),
};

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

// Where a word was found: the field and the bytes of the match within it.
struct Found {
    SearchField field;
    const unsigned char* text;
    const unsigned char* textEnd;
    qsizetype start;
    qsizetype length;
};

QString shownFieldText(const unsigned char* begin, const unsigned char* end)
{
    QString s = cp932::decode(reinterpret_cast<const char*>(begin), end - begin);
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// The last character boundary at or before at, walking from the start of the text (which
// ends at end) as the matcher does.
const unsigned char* charBoundary(const unsigned char* text, const unsigned char* end, const unsigned char* at)
{
    const FoldTables& t = tables();
    const unsigned char* p = text;
    while (p < at) {
        const bool pair = cp932::isLeadByte(*p) && p + 1 < end && t.pair[size_t(leadIndex(*p) * 256 + p[1])] != 0;
        if (pair && p + 2 > at)
            break;
        p += pair ? 2 : 1;
    }
    return p;
}

constexpr qsizetype kSnippetBefore = 24, kSnippetAfter = 48; // bytes of context

void fillSnippet(const Found& f, SearchHit* hit)
{
    hit->field = f.field;
    const unsigned char* matchBegin = f.text + f.start;
    const unsigned char* matchEnd = matchBegin + f.length;
    const unsigned char* from = charBoundary(f.text, f.textEnd, matchBegin - qMin(kSnippetBefore, f.start));
    const unsigned char* to =
        charBoundary(f.text, f.textEnd, matchEnd + qMin<qsizetype>(kSnippetAfter, f.textEnd - matchEnd));
    const QString before = shownFieldText(from, matchBegin);
    const QString match = shownFieldText(matchBegin, matchEnd);
    const QString after = shownFieldText(matchEnd, to);
    hit->snippet = (from > f.text ? QStringLiteral("…") : QString()) + before;
    hit->matchStart = hit->snippet.size();
    hit->matchLength = match.size();
    hit->snippet += match + after + (to < f.textEnd ? QStringLiteral("…") : QString());
}

} // namespace

QString searchFieldCaption(SearchField f)
{
    if (f == SearchField::DishKind)
        return QStringLiteral("料理の種類");
    for (const FieldSpan& text : kFields)
        if (text.field == f)
            return QString::fromUtf16(text.caption);
    return {};
}

std::u16string TextQuery::fold(const QString& text)
{
    // Each character first takes the form CP932 gives it (U+301C 〜 is stored as the
    // full-width tilde), so the query folds as the stored text does.
    std::u16string units;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text.at(i).unicode();
        bool replaced = false;
        const QByteArray bytes = cp932::encode(QString(QChar(c)), &replaced);
        if (!replaced) {
            const QString back = cp932::decode(bytes);
            if (back.size() == 1)
                c = back.at(0).unicode();
        }
        const char16_t next = i + 1 < text.size() ? text.at(i + 1).unicode() : 0;
        if (c >= 0xFF61 && c <= 0xFF9D && (next == kHalfVoiced || next == kHalfSemiVoiced)) {
            if (const char16_t v = voicedKatakana(widen(c), next == kHalfSemiVoiced)) {
                units += foldWide(v);
                ++i;
                continue;
            }
        }
        units += foldChar(c);
    }
    return units;
}

TextQuery::TextQuery(const QString& text)
{
    QString spaced = text;
    for (QChar& c : spaced)
        if (c.isSpace())
            c = QLatin1Char(' ');
    for (const QString& word : spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        std::u16string folded = fold(word);
        if (std::find(words_.begin(), words_.end(), folded) == words_.end() && words_.size() < 64)
            words_.push_back(std::move(folded));
    }
    const FoldTables& t = tables();
    for (const std::u16string& word : words_) {
        const char16_t c = word.front();
        std::vector<Start>& forms = starts_.emplace_back();
        for (int b = 0; b < 256; ++b) {
            const auto first = static_cast<unsigned char>(b);
            if (cp932::isLeadByte(first)) {
                for (int trail = 0; trail < 256; ++trail)
                    if (t.pair[size_t(leadIndex(first) * 256 + trail)] == c)
                        forms.push_back({first, static_cast<unsigned char>(trail), true});
                if (c == 0xFFFD)
                    forms.push_back({first, 0, false});
                continue;
            }
            if (t.single[size_t(b)] == c)
                forms.push_back({first, 0, false});
            if (t.voiced[size_t(b)] == c)
                forms.push_back({first, kByteVoiced, true});
            if (t.semiVoiced[size_t(b)] == c)
                forms.push_back({first, kByteSemiVoiced, true});
        }
    }
    // The dish kinds' names are fixed: which words each holds is known before any slot is read.
    for (const char16_t* kind : DISH_KINDS) {
        const std::u16string name = fold(QString::fromUtf16(kind));
        quint64 bits = 0;
        for (size_t w = 0; w < words_.size(); ++w)
            if (name.find(words_[w]) != std::u16string::npos)
                bits |= quint64(1) << w;
        kindWords_.push_back(bits);
    }
}

bool TextQuery::matches(const char* slot, qsizetype len, SearchHit* hit, HitDetail detail) const
{
    if (words_.empty())
        return false;
    const quint64 all = words_.size() == 64 ? ~quint64(0) : (quint64(1) << words_.size()) - 1;
    quint64 found = 0;
    std::optional<Found> first;
    const auto* data = reinterpret_cast<const unsigned char*>(slot);
    const FoldTables& t = tables();

    auto searchField = [&](const FieldSpan& f) {
        if (f.offset >= len)
            return;
        const unsigned char* text = data + f.offset;
        const unsigned char* limit = text + qMin<qsizetype>(f.width, len - f.offset);
        const unsigned char* end = textEnd(text, limit);
        if (end == text)
            return;
        for (size_t w = 0; w < words_.size(); ++w) {
            if (found & (quint64(1) << w))
                continue;
            qsizetype length = 0;
            const unsigned char* at = findWord(t, text, end, limit, words_[w], starts_[w], &length);
            if (!at)
                continue;
            found |= quint64(1) << w;
            if (!first)
                first = Found{f.field, text, end, at - text, length};
        }
    };

    searchField(kFields[0]);
    // A kind stored in missing bytes reads as 0, as the record decoder reads it.
    char kindBytes[2] = {};
    if (len > field::DishKindOffset)
        std::memcpy(kindBytes, slot + field::DishKindOffset, size_t(qMin<qsizetype>(2, len - field::DishKindOffset)));
    const qint16 kind = qFromLittleEndian<qint16>(kindBytes);
    const quint64 kindBits = kind >= 0 && kind < qint16(kindWords_.size()) ? kindWords_[size_t(kind)] : 0;
    const bool kindFirst = !first && kindBits != 0;
    found |= kindBits;
    for (size_t i = 1; i < std::size(kFields) && found != all; ++i)
        searchField(kFields[i]);
    if (found != all)
        return false;
    if (!hit)
        return true;
    hit->dishName = trimTrailingSpaces(cp932::decode(slot, qMin<qsizetype>(len, field::DishNameWidth)));
    if (detail == HitDetail::NameOnly) {
        hit->field = kindFirst ? SearchField::DishKind : first->field;
        hit->snippet.clear();
        hit->matchStart = hit->matchLength = 0;
        return true;
    }
    if (!kindFirst) {
        fillSnippet(*first, hit);
        return true;
    }
    hit->field = SearchField::DishKind;
    hit->snippet = dishKindName(kind);
    const std::u16string name = fold(hit->snippet);
    for (size_t w = 0; w < words_.size(); ++w) {
        if (kindBits & (quint64(1) << w)) {
            hit->matchStart = qsizetype(name.find(words_[w]));
            hit->matchLength = qsizetype(words_[w].size());
            break;
        }
    }
    return true;
}

SearchEnd searchFile(const QString& path, int count, const TextQuery& query,
                     const std::function<void(const SearchHit&)>& found, std::stop_token stop, QString* error,
                     HitDetail detail)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return SearchEnd::Failed;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Blocks of about 0.5 MB stay in the processor's cache between the read and the scan.
    // Each core reads and scans blocks of its own; the hits are handed on block by block, in
    // recipe order.
    constexpr int kBlockSlots = 32;
    const int blocks = query.isEmpty() ? 0 : (qMax(count, 0) + kBlockSlots - 1) / kBlockSlots;
    std::atomic<int> nextBlock{0};
    std::atomic<int> readError{0};
    // A file read from the disk is read in order, in large pieces, by a thread of its own
    // (through a descriptor of its own, so the kernel sees one sequential reader), ahead of
    // the scan; the scan waits for it and then reads its blocks from the page cache.
    std::once_flag fromDisk;
    std::jthread reader;
    const qint64 fileEnd = (qint64(qMax(count, 0)) + 1) * RECORD_LENGTH;
    std::atomic<qint64> readUpTo{0};
    const QByteArray encodedPath = QFile::encodeName(path);
    auto readAhead = [&, fileEnd](qint64 from) {
        const int own = ::open(encodedPath.constData(), O_RDONLY | O_CLOEXEC);
        if (own >= 0) {
            ::posix_fadvise(own, 0, 0, POSIX_FADV_SEQUENTIAL);
            constexpr size_t kPiece = size_t(4) << 20;
            auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
            while (from < fileEnd && !stop.stop_requested() && readError.load() == 0) {
                const ssize_t r = ::pread(own, piece.get(), size_t(qMin<qint64>(kPiece, fileEnd - from)), off_t(from));
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0)
                    break; // the scan's own reads meet the end or report the failure
                from += r;
                readUpTo.store(from);
                readUpTo.notify_all();
            }
            ::close(own);
        }
        readUpTo.store(fileEnd);
        readUpTo.notify_all();
    };
    std::mutex handOver;
    std::map<int, std::vector<SearchHit>> waiting;
    int nextToHand = 0;

    auto work = [&] {
        auto buf = std::make_unique_for_overwrite<char[]>(size_t(kBlockSlots) * RECORD_LENGTH);
        SearchHit hit;
        while (!stop.stop_requested() && readError.load() == 0) {
            const int block = nextBlock++;
            if (block >= blocks)
                return;
            const int first = block * kBlockSlots + 1;
            const int slotCount = qMin(kBlockSlots, count - first + 1);
            const qint64 want = qint64(slotCount) * RECORD_LENGTH;
            const qint64 offset = qint64(first) * RECORD_LENGTH;
            // A block in the page cache comes at once; one that is not starts the reader.
            struct iovec whole = {buf.get(), size_t(want)};
            qint64 got = qMax<qint64>(0, ::preadv2(fd, &whole, 1, off_t(offset), RWF_NOWAIT));
            if (got < want) {
                std::call_once(fromDisk, [&] { reader = std::jthread(readAhead, offset); });
                for (qint64 done = readUpTo.load(); done < offset + want; done = readUpTo.load())
                    readUpTo.wait(done);
            }
            while (got < want) {
                const ssize_t r = ::pread(fd, buf.get() + got, size_t(want - got), off_t(offset + got));
                if (r < 0 && errno == EINTR)
                    continue;
                if (r < 0) {
                    readError = errno;
                    return;
                }
                if (r == 0)
                    break; // the file ends here: the recipes after it hold no text
                got += r;
            }
            std::vector<SearchHit> hits;
            for (int i = 0; i < slotCount && qint64(i) * RECORD_LENGTH < got; ++i) {
                const qint64 len = qMin<qint64>(RECORD_LENGTH, got - qint64(i) * RECORD_LENGTH);
                if (query.matches(buf.get() + qint64(i) * RECORD_LENGTH, qsizetype(len), &hit, detail)) {
                    hit.number = first + i;
                    hits.push_back(hit);
                }
            }
            const std::lock_guard lock(handOver);
            waiting.emplace(block, std::move(hits));
            for (auto it = waiting.begin(); it != waiting.end() && it->first == nextToHand; it = waiting.erase(it)) {
                if (stop.stop_requested())
                    return;
                for (const SearchHit& h : it->second)
                    found(h);
                ++nextToHand;
            }
        }
    };
    const int helpers = std::min({int(std::thread::hardware_concurrency()), kMaxSearchThreads, blocks}) - 1;
    std::vector<std::jthread> threads;
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    threads.clear();         // joins
    reader = std::jthread(); // joins
    ::close(fd);
    if (readError.load() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(readError.load()));
        return SearchEnd::Failed;
    }
    return stop.stop_requested() ? SearchEnd::Stopped : SearchEnd::Done;
}

bool readHitDetail(const QString& path, int number, const TextQuery& query, SearchHit* hit)
{
    if (number < 1)
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    QByteArray slot(RECORD_LENGTH, Qt::Uninitialized);
    qint64 got = 0;
    const bool read = readFully(fd, slot.data(), RECORD_LENGTH, qint64(number) * RECORD_LENGTH, &got);
    ::close(fd);
    if (!read)
        return false;
    if (!query.matches(slot.constData(), qsizetype(got), hit, HitDetail::Snippet))
        return false;
    hit->number = number;
    return true;
}

} // namespace zelmora
