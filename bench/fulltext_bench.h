#pragma once

#include "bench/bench_support.h"

#include <QString>

namespace bench
{

// Writes a file of count recipes with text in every field (notes ~100 bytes, ingredients
// ~300, method ~800, nutrients ~60; kanji, both kana in full and half width, Latin letters).
QString makeTextFile(const QString& path, int count);

// zlrtool find of a two-word query beside grep -c -F of one word and iconv | grep, warm and cold.
void fullTextSection(Table& table, const QString& path, int count, int rounds);

// The editor's search window on the same query: time to the whole result, the longest gap
// between events while it searches.
void fullTextWindowSection(Table& table, const QString& path, int count);

// Child mode: the editor with path open after a full-text search; prints the peak memory.
int fullTextMemoryChild(const QString& path);
// Peak memory of the editor after a full-text search, full file against 1000 recipes.
void fullTextMemorySection(Table& table, const QString& self, const QString& full, const QString& small);

// Every full-text row on files of text made in dir; without quick, how the costs grow too.
void fullTextRows(Table& table, const QString& dir, const QString& self, bool quick);

} // namespace bench
