#pragma once

#include "zlrtool/command.h"

namespace zlrtool
{

// print and import-web run in this process (library zelmora_zlrtool_pages, which takes Qt
// Gui and libxml2): zlrtool-pages and the tests run them so. print needs a QGuiApplication.
int printInProcess(const Invocation& call);
int importWebInProcess(const Invocation& call);

inline constexpr PageRuns kPagesInProcess{.print = &printInProcess, .importWeb = &importWebInProcess};

} // namespace zlrtool
