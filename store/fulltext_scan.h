#pragma once

// The scan of a slot's bytes for a word, 16 bytes at a time. Shared by the files of the
// search; not for its users.

#include "store/fulltext.h"
#include "store/fulltext_fold.h"

#include <QtGlobal>
#include <span>
#include <string_view>
#include <vector>

namespace zelmora::fulltext
{

// The first match of word (whose first character takes the forms) in the field's text
// [text, end) that starts on a character boundary; its length in bytes goes to *length.
const unsigned char* findWord(const FoldTables& t, const unsigned char* text, const unsigned char* end,
                              const unsigned char* limit, std::u16string_view word,
                              const std::vector<TextQuery::Start>& forms, qsizetype* length);

// The first match of any of words (whose first characters take the forms, no more than
// kVectorForms of them for one pass) in [text, end), as findWord(); at one place the first of
// words that is spelt there. Its index in words goes to *which.
const unsigned char* findAnyWord(const FoldTables& t, const unsigned char* text, const unsigned char* end,
                                 const unsigned char* limit, std::span<const std::u16string_view> words,
                                 const std::vector<TextQuery::Start>& forms, qsizetype* length, size_t* which);

// How many first-byte forms the scanner compares in one pass.
inline constexpr size_t kVectorForms = 8;

// The end of a field's text: the padding (0x20, never part of a double-byte character) cut off.
const unsigned char* textEnd(const unsigned char* begin, const unsigned char* end);

} // namespace zelmora::fulltext
