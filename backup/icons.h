#pragma once

#include <QIcon>

// Window icons of the backup tool: a desktop computer with a wide screen (the program's
// own icon, backup window) or an upright one (restore window). Simple drawn stand-ins
// until the pictures are in assets/.
namespace icons
{
QIcon backupIcon();
QIcon restoreIcon();
} // namespace icons
