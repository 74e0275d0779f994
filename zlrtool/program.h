#pragma once

namespace zlrtool
{

struct PageRuns;

// What zlrtool and zlrtool-pages do once their application object exists: the program's
// name and version, its messages and the toolkit's in Japanese under a Japanese locale
// (zelmora::japaneseMessages), no end by SIGXFSZ, --version, then the
// command line on the standard streams, with print and import-web run by pages. Returns the
// exit status.
int runCommandLine(const PageRuns& pages);

} // namespace zlrtool
