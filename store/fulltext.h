#pragma once

#include "store/error.h"

#include <QString>
#include <functional>
#include <stop_token>
#include <vector>

namespace zelmora
{

// Full-text search over recipe slots. Text is compared folded: hiragana = katakana,
// full-width = half-width (half-width kana with their voiced marks, ｶﾞ = ガ), Latin letters
// without case; the long vowel mark and small kana stay themselves. The slot's CP932 bytes
// are folded through small tables, one character at a time from the start of each field, so
// a match never starts inside a double-byte character nor runs across two fields; the
// padding at the end of a field is skipped.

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
};

// What a hit holds besides the recipe's number and dish name and the field of the first match.
enum class HitDetail { Snippet, NameOnly };

// A query: words separated by spaces (ideographic spaces too), all of which must be found
// in a recipe, each in any field.
class TextQuery
{
public:
    explicit TextQuery(const QString& text = {});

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
    std::vector<std::u16string> words_;
    // For each word, every form of its first character: the slot's bytes are scanned for
    // these before a match is tried.
    std::vector<std::vector<Start>> starts_;
    // For each dish kind, a bit per word found in its name.
    std::vector<quint64> kindWords_;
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
