#pragma once

#include <QString>
#include <functional>

namespace platform
{

// Starts the program file at path as a new process of its own, with no arguments and no
// shell in between, and does not wait for it. Returns false when path is no file that
// may be run or the start failed; nothing is reported.
bool startProgram(const QString& path);

// Test hook: while set, startProgram() calls it instead of starting anything.
using StartHook = std::function<bool(const QString& path)>;
void setStartHook(StartHook hook);

} // namespace platform
