#pragma once

namespace zlrtool
{

struct PageRuns;

// What zlrtool and zlrtool-pages do once their application object exists: the program's
// name and version, the toolkit's Japanese texts, no end by SIGXFSZ, --version, then the
// command line on the standard streams, with print and import-web run by pages. Returns the
// exit status.
int runCommandLine(const PageRuns& pages);

} // namespace zlrtool
