#include "store/fulltext.h"

#include "store/cp932.h"
#include "store/dish_kinds.h"
#include "store/fulltext_fold.h"
#include "store/fulltext_scan.h"
#include "store/recipe_record.h"
#include "store/text_fields.h"

#include <QStringList>
#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <optional>

namespace zelmora
{

using namespace fulltext;

namespace
{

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

// Where a folded word first matches the folded text at or after from, else npos.
size_t findUnits(std::u16string_view text, std::u16string_view word, size_t from = 0)
{
    for (size_t i = from; i + word.size() <= text.size(); ++i)
        if (std::equal(word.begin(), word.end(), text.begin() + qsizetype(i), sameUnit))
            return i;
    return std::u16string_view::npos;
}

// The matches [first, second) as marks, in order and overlapping ones joined; at(i) is where
// position i lies in the text shown.
template <typename Position, typename At>
std::vector<SearchHit::Mark> joinedMarks(std::vector<std::pair<Position, Position>> matches, At&& at)
{
    std::sort(matches.begin(), matches.end());
    std::vector<SearchHit::Mark> marks;
    Position end{};
    for (const auto& [from, to] : matches) {
        if (!marks.empty() && from <= end) {
            if (to > end) {
                end = to;
                marks.back().length = at(end) - marks.back().start;
            }
            continue;
        }
        end = to;
        marks.push_back({at(from), at(to) - at(from)});
    }
    return marks;
}

// Fills the hit's field and snippet for the first match f; each(from, to, found) calls
// found(match, length) for every match of any word within [from, to).
template <typename Each> void fillSnippet(const Found& f, SearchHit* hit, Each&& each)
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
    const qsizetype lead = hit->snippet.size() - before.size();
    hit->matchStart = hit->snippet.size();
    hit->matchLength = match.size();
    hit->snippet += match + after + (to < f.textEnd ? QStringLiteral("…") : QString());

    std::vector<std::pair<const unsigned char*, const unsigned char*>> matches;
    each(from, to, [&](const unsigned char* p, qsizetype length) { matches.emplace_back(p, p + length); });
    hit->marks =
        joinedMarks(std::move(matches), [&](const unsigned char* p) { return lead + shownFieldText(from, p).size(); });
}

// A numeral a counter's ka or ke follows: 0-9 (folded) or a kanji numeral.
bool isNumeral(char16_t c)
{
    return (c >= u'0' && c <= u'9') ||
           std::u16string_view(u"〇一二三四五六七八九十百千万何数幾").find(c) != std::u16string_view::npos;
}

// The voiced (or semi-voiced) form of a kana, full-width katakana folded, or 0 when it takes none.
char16_t voicedKana(char16_t c, bool semi)
{
    char16_t kana = widen(c);
    if ((kana >= 0x3041 && kana <= 0x3096) || kana == 0x309D)
        kana = char16_t(kana + 0x60); // hiragana as katakana
    if (kana < 0x30A1 || kana > 0x30FE)
        return 0;
    const char16_t v = voicedKatakana(kana, semi);
    return v ? foldWide(v) : char16_t(0);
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
    auto stored = [](char16_t c) {
        bool replaced = false;
        const QByteArray bytes = cp932::encode(QString(QChar(c)), &replaced);
        if (!replaced) {
            const QString back = cp932::decode(bytes);
            if (back.size() == 1)
                return back.at(0).unicode();
        }
        return c;
    };
    // 0 for no mark, else 1 for a voiced mark and 2 for a semi-voiced one, in any of its forms.
    auto markOf = [](char16_t c) {
        switch (c) {
        case 0x3099:
        case 0x309B:
        case kHalfVoiced:
            return 1;
        case 0x309A:
        case 0x309C:
        case kHalfSemiVoiced:
            return 2;
        default:
            return 0;
        }
    };
    std::u16string units;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = stored(text.at(i).unicode());
        const int mark = i + 1 < text.size() ? markOf(text.at(i + 1).unicode()) : 0;
        if (mark != 0) {
            if (const char16_t v = voicedKana(c, mark == 2)) {
                units += v;
                ++i;
                continue;
            }
        }
        if (c >= 0xFDD0 && c <= 0xFDEF)
            units += kNeverFolded; // a noncharacter is in no text
        else if (const int own = markOf(c))
            units += own == 1 ? char16_t(0x309B) : char16_t(0x309C);
        else
            units += foldChar(c);
    }
    return units;
}

namespace
{

// A query word folded as the matcher compares it; a counter's ka or ke stands for each of its
// spellings, and any other ka or ke finds ヶ too.
std::u16string queryUnits(const QString& word)
{
    std::u16string units = TextQuery::fold(word);
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t& u = units[i];
        const bool counter = u == kCounterKe || ((u == u'か' || u == u'け') && i > 0 && isNumeral(units[i - 1]));
        if (counter)
            u = kKaKeOrCounter;
        else if (u == u'か')
            u = kKaOrCounter;
        else if (u == u'け')
            u = kKeOrCounter;
    }
    return units;
}

// Every byte form that c takes in a slot.
std::vector<TextQuery::Start> startsOf(char16_t c)
{
    const FoldTables& t = tables();
    std::vector<TextQuery::Start> forms;
    for (int b = 0; b < 256; ++b) {
        const auto first = static_cast<unsigned char>(b);
        if (cp932::isLeadByte(first)) {
            for (int trail = 0; trail < 256; ++trail) {
                const char16_t pair = t.pair[size_t(leadIndex(first) * 256 + trail)];
                if (pair != 0 && sameUnit(c, pair))
                    forms.push_back({first, static_cast<unsigned char>(trail), true});
            }
            if (c == 0xFFFD)
                forms.push_back({first, 0, false});
            continue;
        }
        if (sameUnit(c, t.single[size_t(b)]))
            forms.push_back({first, 0, false});
        if (t.voiced[size_t(b)] != 0 && sameUnit(c, t.voiced[size_t(b)]))
            forms.push_back({first, kByteVoiced, true});
        if (t.semiVoiced[size_t(b)] != 0 && sameUnit(c, t.semiVoiced[size_t(b)]))
            forms.push_back({first, kByteSemiVoiced, true});
    }
    return forms;
}

} // namespace

TextQuery::TextQuery(const QString& text, const WordSpellings& spellings)
{
    QString spaced = text;
    for (QChar& c : spaced)
        if (c.isSpace())
            c = QLatin1Char(' ');
    // Each word's spellings as the matcher compares them, the word as written first.
    std::vector<std::vector<std::u16string>> written;
    for (const QString& word : spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        std::vector<std::u16string> forms{queryUnits(word)};
        if (std::any_of(written.begin(), written.end(), [&](const auto& w) { return w.front() == forms.front(); }))
            continue;
        if (spellings) {
            for (const QString& other : spellings(word)) {
                std::u16string units = queryUnits(other);
                if (!units.empty() && std::find(forms.begin(), forms.end(), units) == forms.end())
                    forms.push_back(std::move(units));
            }
        }
        written.push_back(std::move(forms));
    }
    // Spellings often share their first character (たまご, タマゴ): its byte forms are found once.
    std::vector<std::pair<char16_t, std::vector<Start>>> known;
    for (std::vector<std::u16string>& forms : written) {
        Word word;
        for (std::u16string& units : forms) {
            const char16_t c = units.front();
            auto found = std::find_if(known.begin(), known.end(), [c](const auto& k) { return k.first == c; });
            if (found == known.end())
                found = known.insert(known.end(), {c, startsOf(c)});
            word.spellings.push_back({std::move(units), found->second});
        }
        // Spellings go into one pass while their first characters' forms fit into one.
        for (int i = 0; i < int(word.spellings.size()); ++i) {
            const std::vector<Start>& starts = word.spellings[size_t(i)].starts;
            std::vector<Start> joined = word.groups.empty() ? std::vector<Start>() : word.groups.back().starts;
            for (const Start& s : starts)
                if (std::none_of(joined.begin(), joined.end(), [&](const Start& j) {
                        return j.first == s.first && j.second == s.second && j.pair == s.pair;
                    }))
                    joined.push_back(s);
            if (!word.groups.empty() && joined.size() <= kVectorForms) {
                word.groups.back().starts = std::move(joined);
                word.groups.back().spellings.push_back(i);
            } else {
                word.groups.push_back({starts, {i}});
            }
        }
        words_.push_back(std::move(word));
    }
    // The dish kinds' names are fixed: which words each holds is known before any slot is read.
    // The first, 「(なし)」, names no kind: a recipe has none to search.
    kindWords_.resize(DISH_KINDS.size());
    for (size_t k = 1; k < DISH_KINDS.size(); ++k) {
        const std::u16string name = fold(QString::fromUtf16(DISH_KINDS[k]));
        for (size_t w = 0; w < words_.size(); ++w)
            for (const Spelling& s : words_[w].spellings)
                if (findUnits(name, s.units) != std::u16string_view::npos) {
                    kindWords_[k].push_back(int(w));
                    break;
                }
    }
}

bool TextQuery::matches(const char* slot, qsizetype len, SearchHit* hit, HitDetail detail) const
{
    if (words_.empty())
        return false;
    // Whether each word was found yet, and how many are still missing.
    QVarLengthArray<bool, 64> found(qsizetype(words_.size()), false);
    size_t missing = words_.size();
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
            if (found[qsizetype(w)])
                continue;
            // The earliest match of any spelling, a pass for each group of them.
            const Word& word = words_[w];
            const unsigned char* at = nullptr;
            qsizetype length = 0;
            for (const ScanGroup& group : word.groups) {
                QVarLengthArray<std::u16string_view, 16> units;
                for (const int s : group.spellings)
                    units.append(word.spellings[size_t(s)].units);
                qsizetype n = 0;
                size_t which = 0;
                const unsigned char* p = findAnyWord(
                    t, text, end, limit, std::span(units.constData(), size_t(units.size())), group.starts, &n, &which);
                if (p && (!at || p < at)) {
                    at = p;
                    length = n;
                }
            }
            if (!at)
                continue;
            found[qsizetype(w)] = true;
            --missing;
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
    static const std::vector<int> none;
    const std::vector<int>& kindWords = kind >= 0 && kind < qint16(kindWords_.size()) ? kindWords_[size_t(kind)] : none;
    const bool kindFirst = !first && !kindWords.empty();
    for (const int w : kindWords) {
        if (!found[w]) {
            found[w] = true;
            --missing;
        }
    }
    for (size_t i = 1; i < std::size(kFields) && missing != 0; ++i)
        searchField(kFields[i]);
    if (missing != 0)
        return false;
    if (!hit)
        return true;
    hit->dishName = trimTrailingSpaces(cp932::decode(slot, qMin<qsizetype>(len, field::DishNameWidth)));
    hit->marks.clear();
    if (detail == HitDetail::NameOnly) {
        hit->field = kindFirst ? SearchField::DishKind : first->field;
        hit->snippet.clear();
        hit->matchStart = hit->matchLength = 0;
        return true;
    }
    if (!kindFirst) {
        fillSnippet(*first, hit, [&](const unsigned char* from, const unsigned char* to, auto&& each) {
            for (const Word& word : words_) {
                for (const Spelling& s : word.spellings) {
                    qsizetype n = 0;
                    for (const unsigned char* p = from;
                         (p = findWord(t, p, to, first->textEnd, s.units, s.starts, &n)) != nullptr; p += n)
                        each(p, n);
                }
            }
        });
        return true;
    }
    hit->field = SearchField::DishKind;
    hit->snippet = dishKindName(kind);
    // Each character of a kind's name folds to one unit.
    const std::u16string name = fold(hit->snippet);
    std::vector<std::pair<size_t, size_t>> matches;
    for (const Word& word : words_)
        for (const Spelling& s : word.spellings)
            for (size_t at = findUnits(name, s.units); at != std::u16string_view::npos;
                 at = findUnits(name, s.units, at + s.units.size()))
                matches.emplace_back(at, at + s.units.size());
    for (const Spelling& s : words_[size_t(kindWords.front())].spellings) {
        if (const size_t at = findUnits(name, s.units); at != std::u16string_view::npos) {
            hit->matchStart = qsizetype(at);
            hit->matchLength = qsizetype(s.units.size());
            break;
        }
    }
    hit->marks = joinedMarks(std::move(matches), [](size_t i) { return qsizetype(i); });
    return true;
}

} // namespace zelmora
