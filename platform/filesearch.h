#pragma once

#include <QString>

namespace platform
{

// Whether a search for pattern finds at least one ordinary file. The last part of the
// path may hold the wildcards "*" and "?"; every other character, "[" included, stands
// for itself. Folders and hidden files (names starting with ".") are not found, nor are
// devices, FIFOs and sockets. A folder that cannot be read finds nothing.
bool fileExists(const QString& pattern);

} // namespace platform
