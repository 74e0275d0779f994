// Compiled into every test program that links a test support library, whether or not the
// test calls anything of it.
#include <QFile>
#include <QTemporaryDir>

namespace
{

// Each test program keeps Qt's settings (the file dialog's history and last folder among
// them) in a folder of its own, made before main, so no run sees what an earlier one or the
// user's own programs left behind. Programs the test starts inherit it.
const struct PrivateSettings {
    QTemporaryDir dir;
    PrivateSettings() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path())); }
} privateSettings;

} // namespace
