#pragma once

#include "zlrtool/command.h"

namespace zlrtool
{

// The command line as the program got it, for handing a command over to zlrtool-pages
// unchanged (bytes that are no valid text included).
void rememberArguments(char** argv);

// Runs the whole command line in zlrtool-pages, found beside this program: that program
// takes this process's place. Returns only when it cannot be run, with Failed.
int handOver(const Invocation& call);

// zlrtool's runs of print, import-web and serve.
inline constexpr PageRuns kPagesHandedOver{.print = &handOver, .importWeb = &handOver, .serve = &handOver};

} // namespace zlrtool
