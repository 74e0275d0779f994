#include "backup/backupwindow.h"
#include "platform/programstart.h"
#include "startup/startup.h"

#include <QApplication>

namespace
{
// English; the Japanese is in startup/translations/zelmora_ja.ts.
const char kHelp[] = QT_TRANSLATE_NOOP("zelmora", R"(Usage: %1

Starts Zelmora's backup tool.
Its "Back Up" window copies a recipe file to a backup file (.zlb), and its
"Undo File" window restores a recipe file from a backup file.
The files are chosen in the windows once the tool has started.

Options:
  -h, --help     show this help and exit
  --version      show the version and exit
)");
} // namespace

int main(int argc, char* argv[])
{
    // The component writes files in this process: the start-up makes a write past the file-size
    // limit fail instead of ending the tool.
    return platform::runWindowedProgram(argc, argv, QStringLiteral("Back Up"), zelmora::commandLineText(kHelp), false,
                                        [](const QString&) {
                                            BackupWindow window;
                                            window.show();
                                            return QApplication::exec();
                                        });
}
