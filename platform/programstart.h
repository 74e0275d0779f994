#pragma once

#include <QString>
#include <functional>

namespace platform
{

// How a windowed program starts: --help and --version are answered before any window system is
// reached; then the application object gets its name and version, Qt's Japanese texts are
// loaded, the accessible interfaces Qt lacks are installed (installAccessibleInterfaces), the
// command line is read (usage errors end the program with status 2) and writes past the
// file-size limit are made to fail like any other write instead of ending the program.
// Then run gets the file named on the command line (empty when none, or when the program takes
// none) and returns the exit status, normally the event loop's.
int runWindowedProgram(int argc, char* argv[], const QString& applicationName, const QString& help, bool takesFile,
                       const std::function<int(const QString& file)>& run);

} // namespace platform
