#include "dialogs/titlewindow.h"
#include "editor/filecommands.h"
#include "editor/mainwindow.h"
#include "editor/startuptrace.h"
#include "platform/programstart.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace
{
const char kHelp[] = R"(使い方: %1 [ファイル]

ゼルモラ（レシピ帳）のエディターを起動します。
ファイル（レシピファイル .zlr、バックアップファイル .zlb）を指定すると、
タイトル画面のあと、「ファイル」→「ゼルモラを開く」で選んだときと同じように開きます。

オプション:
  -h, --help     この説明を表示して終了します
  --version      バージョンを表示して終了します
  --             これより後ろをファイル名として扱います（- で始まる名前のとき）
)";
} // namespace

int main(int argc, char* argv[])
{
    return platform::runWindowedProgram(
        argc, argv, QStringLiteral("Zelmora"), QString::fromUtf8(kHelp), true, [](const QString& file) {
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
