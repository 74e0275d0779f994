#pragma once

#include "bench/bench_support.h"

namespace bench
{

// Loading the spellings table and MeCab beside unpacking the table's file alone, and the
// spellings of a query word beside folding it.
void readingSection(Table& table, int rounds);

} // namespace bench
