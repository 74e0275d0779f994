#include "store/fulltext.h"

#include "store/cp932.h"
#include "store/dish_kinds.h"
#include "store/fulltext_fold.h"
#include "store/fulltext_scan.h"
#include "store/recipe_record.h"
#include "store/text_fields.h"

#include <QStringList>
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

} // namespace zelmora
