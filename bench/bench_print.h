#pragma once

#include "bench/bench_support.h"

namespace bench
{

// zlrtool print of 100 recipes (and 400, for the growth) against a bare QPdfWriter and
// QTextDocument with the same texts; the editor's preview of one recipe against a
// QPrintPreviewDialog showing the same texts drawn the same bare way. Files go into dir.
void printSection(Table& table, const QString& dir, int rounds);

} // namespace bench
