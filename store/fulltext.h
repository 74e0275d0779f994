#pragma once

#include "store/error.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stop_token>
#include <vector>

namespace zelmora
{

// Full-text search over recipe slots. Text is compared folded, one character at a time:
//  - hiragana = katakana (ゝゞ = ヽヾ); full-width = half-width: ASCII, and kana with their
//    voiced marks (ｶﾞ = ガ, ﾊﾟ = パ); Latin letters without case;
//  - the long vowel mark and small kana stay themselves (キャ ≠ キヤ, バター ≠ ばたあ), except
//    the counters' small ヶ and ヵ, which are one character; in a query, ヶ or ヵ, and a ka
//    or ke (か カ ｶ け ケ ｹ) right after a numeral (0-9 in either width, 〇 一 … 十 百 千 万 何 数
//    幾), stand for any of か, け and ヶ, and any other ka or ke also finds ヶ: 1ヶ月, 1ケ月, 1か月
//    and 1カ月 find each other, ケーキ never finds カーキ;
//  - in a query, a voiced or semi-voiced mark after a kana that takes it, whether combining
//    (U+3099, U+309A, as text from other systems arrives), full-width (゛ ゜) or half-width
//    (ﾞ ﾟ), makes one character with it (セ゛ = ゼ, は + U+309A = ぱ); anywhere else a mark
//    stands for itself, and the combining and half-width marks are the full-width ones
//    (ﾞ = ゛ = U+3099), so a lone mark finds the marks stored on their own (CP932 holds no
//    combining mark; a stored ゛ stays a character of its own after a full-width kana too);
//  - the query's words are separated by spaces (ideographic spaces too); every word must be
//    found, each in any field, and there is no limit to their number.
// The slot's CP932 bytes are folded through small tables, one character at a time from the
// start of each field, so a match never starts inside a double-byte character nor runs across
// two fields; the padding at the end of a field is skipped. A recipe's dish kind is searched
// by its name only when one is chosen: 「(なし)」 is no text of the recipe.

// The places a word can be found, in the order they are searched.
enum class SearchField { DishName, DishKind, Note1, Ingredients, Method, Nutrients, Note2 };

// The caption the main window shows over the field: a text field's from TEXT_FIELDS, or the kind's.
QString searchFieldCaption(SearchField field);

// A recipe that holds every word of a query.
struct SearchHit {
    int number = 0;
    QString dishName;                          // as the editor shows it (trailing spaces dropped)
    SearchField field = SearchField::DishName; // where the first match lies
    QString snippet;                           // the text around that match, line breaks as spaces
    qsizetype matchStart = 0;                  // the match within snippet
    qsizetype matchLength = 0;
    // Every match of any word within snippet, in order and none overlapping (the first match
    // is among them); empty with HitDetail::NameOnly.
    struct Mark {
        qsizetype start = 0;
        qsizetype length = 0;
        bool operator==(const Mark&) const = default;
    };
    std::vector<Mark> marks;
};

// What a hit holds besides the recipe's number and dish name and the field of the first match.
enum class HitDetail { Snippet, NameOnly };

// A query word's other spellings (人参 for にんじん), the word itself first; see reading/.
using WordSpellings = std::function<QStringList(const QString& word)>;

// A query: words separated by spaces (ideographic spaces too), all of which must be found
// in a recipe, each in any field. With spellings, a word is found where any of its spellings
// is, each compared folded as the word itself is.
class TextQuery
{
public:
    explicit TextQuery(const QString& text = {}, const WordSpellings& spellings = {});

    bool isEmpty() const { return words_.empty(); }
    int wordCount() const { return int(words_.size()); }

    // True when the slot (len bytes; missing bytes read as padding) holds every word. When
    // hit is given it gets the dish name and the field of the first match, and with
    // HitDetail::Snippet the text around it.
    bool matches(const char* slot, qsizetype len, SearchHit* hit = nullptr,
                 HitDetail detail = HitDetail::Snippet) const;

    // A text folded as the matcher compares it (for tests and diagnostics).
    static std::u16string fold(const QString& text);

    // A byte form the first character of a word takes in a slot: one byte, or two when pair.
    struct Start {
        unsigned char first = 0;
        unsigned char second = 0;
        bool pair = false;
    };

private:
    // One way of writing a word: its folded units, and every byte form of its first unit, which
    // the slot's bytes are scanned for before a match is tried.
    struct Spelling {
        std::u16string units;
        std::vector<Start> starts;
    };
    // A word of the query, found where any of its spellings is.
    // Spellings scanned for in one pass: the byte forms of all their first units, as many as the
    // scanner compares at once.
    struct ScanGroup {
        std::vector<Start> starts;
        std::vector<int> spellings; // indexes in the word's spellings
    };
    struct Word {
        std::vector<Spelling> spellings;
        std::vector<ScanGroup> groups;
    };
    std::vector<Word> words_;
    // For each dish kind, the indexes of the words found in its name.
    std::vector<std::vector<int>> kindWords_;
};

// Searches recipes 1..count of the file at path, calling found for each hit in recipe order.
// The file is only read (never created, written or locked), in large sequential blocks; a
// recipe past the end of the file holds no text. Checks stop between blocks: a stopped search
// returns true, early. False when the file cannot be opened or read (OpenFailed, ReadFailed).
bool searchFile(const QString& path, int count, const TextQuery& query,
                const std::function<void(const SearchHit&)>& found, std::stop_token stop = {}, Error* error = nullptr,
                HitDetail detail = HitDetail::Snippet);

// Fills hit, snippet included, for recipe number of the file at path as it reads now; false
// when the recipe no longer holds every word (error untouched) or cannot be read (OpenFailed,
// ReadFailed). For showing the snippets of a search made with HitDetail::NameOnly, as each hit
// comes into view.
bool readHitDetail(const QString& path, int number, const TextQuery& query, SearchHit* hit, Error* error = nullptr);

} // namespace zelmora
