#pragma once

#include "zlrtool/command.h"

namespace zlrtool
{

// The commands that need Qt Gui (print: fonts and the PDF writer) or libxml2 (import-web).
// The program zlrtool-pages runs them; zlrtool itself links neither library, so every other
// command starts in half the time, and hands these two over to zlrtool-pages, which lies
// beside it (forward.cpp).
int runPrint(const Invocation& call);
int runImportWeb(const Invocation& call);

} // namespace zlrtool
