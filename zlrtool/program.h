#pragma once

namespace zlrtool
{

// What zlrtool and zlrtool-pages do once their application object exists: the program's
// name and version, the toolkit's Japanese texts, no end by SIGXFSZ, --version, then the
// command line on the standard streams. Returns the exit status.
int runCommandLine();

} // namespace zlrtool
