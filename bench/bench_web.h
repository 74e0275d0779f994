#pragma once

#include "bench/bench_support.h"

#include <QString>

// zlrtool's exports of a full file and its import of saved web pages, each beside its bare
// baseline in the same run.
namespace benchweb
{

// Every export format of the full file at path to /dev/null (html into a folder in dir),
// against a bare loop that reads the file in 8 MiB blocks and decodes every field of every
// recipe (texts with iconv, their padding left out; kind and stamps from their bytes).
void exportSection(bench::Table& table, const QString& path, const QString& dir, int rounds);

// zlrtool import-web of 1000 saved pages of about 200 KB (made in dir) into a new recipe
// file, then of the same pages saved as MHTML, each against libxml2's HTML parser reading and
// parsing the pages and nothing else.
void importSection(bench::Table& table, const QString& dir, int rounds);

// The peak memory of the zlrtool program at zlrtoolPath importing a JSON export of 64 MiB
// (made in dir) into a new recipe file, against the JSON's size.
void jsonImportMemorySection(bench::Table& table, const QString& dir, const QString& zlrtoolPath);

} // namespace benchweb
