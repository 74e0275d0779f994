#include "dialogs/titlewindow.h"
#include "editor/filecommands.h"
#include "editor/mainwindow.h"
#include "editor/startuptrace.h"
#include "platform/programstart.h"
#include "startup/startup.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace
{
// English; the Japanese is in startup/translations/zelmora_ja.ts.
const char kHelp[] = QT_TRANSLATE_NOOP("zelmora", R"(Usage: %1 [FILE]

Starts the editor of Zelmora, the recipe keeper.
A FILE (a recipe file .zlr or a backup file .zlb) is opened after the title screen,
as when it is chosen with 「ファイル」→「ゼルモラを開く」.

Options:
  -h, --help     show this help and exit
  --version      show the version and exit
  --             take what follows as a file name (for a name that starts with -)
)");
} // namespace

int main(int argc, char* argv[])
{
    return platform::runWindowedProgram(
        argc, argv, QStringLiteral("Zelmora"), zelmora::commandLineText(kHelp), true, [](const QString& file) {
            StartupTrace::installIfRequested();
            // The title window plays first and asks for the main window when it is done; a file
            // named on the command line is opened once the main window is up.
            std::unique_ptr<MainWindow> mainWindow;
            QPointer<TitleWindow> title = new TitleWindow([&mainWindow, file]() -> QWidget* {
                mainWindow = std::make_unique<MainWindow>();
                if (!file.isEmpty())
                    QTimer::singleShot(0, mainWindow.get(),
                                       [w = mainWindow.get(), file] { w->files().openNamed(file); });
                return mainWindow.get();
            });
            title->show();
            const int result = QApplication::exec();
            delete title; // still there only when the program ended before the animation did
            return result;
        });
}
