#pragma once

#include "zlrtool/command.h"

namespace zlrtool
{

// print, import-web and serve run in this process (library zelmora_zlrtool_pages, which takes
// Qt Gui, libxml2 and cpp-httplib): zlrtool-pages and the tests run them so. print needs a QGuiApplication.
int printInProcess(const Invocation& call);
int importWebInProcess(const Invocation& call);

// serve runs until SIGINT or SIGTERM, which it blocks in the calling thread and waits for.
int serveInProcess(const Invocation& call);
inline constexpr PageRuns kPagesInProcess{
    .print = &printInProcess, .importWeb = &importWebInProcess, .serve = &serveInProcess};

} // namespace zlrtool
