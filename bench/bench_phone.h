#pragma once

#include "bench/bench_support.h"

#include <QString>

namespace benchphone
{

// The phone view over HTTP on a file of text: a search beside zlrtool find of the same words,
// a recipe's page beside reading it and writing its exported page, and 50 clients at once
// (ab) while the editor serves, with the longest wait of its event loop.
void phoneSection(bench::Table& table, const QString& textFile, const QString& dir, int rounds);

} // namespace benchphone
