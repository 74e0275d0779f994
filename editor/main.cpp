#include "accessibility.h"
#include "filecommands.h"
#include "mainwindow.h"
#include "recipe_file.h"
#include "startup.h"
#include "startuptrace.h"
#include "titlewindow.h"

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
    const zelmora::ProgramUsage usage{zelmora::invokedName(argv[0]), QString::fromUtf8(kHelp), true};
    if (const auto status = zelmora::answerInfoOptions(argc, argv, usage))
        return *status;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelmora"));
    QApplication::setApplicationVersion(zelmora::programVersion());
    zelmora::loadToolkitTranslation();
    platform::installWindowRole();
    QString file;
    if (const auto status = zelmora::readCommandLine(app.arguments().mid(1), usage, &file))
        return *status;
    zelmora::ignoreFileSizeSignal();
    StartupTrace::installIfRequested();

    // The title window plays first and asks for the main window when it is done; a file
    // named on the command line is opened once the main window is up.
    std::unique_ptr<MainWindow> mainWindow;
    QPointer<TitleWindow> title = new TitleWindow([&mainWindow, file]() -> QWidget* {
        mainWindow = std::make_unique<MainWindow>();
        if (!file.isEmpty())
            QTimer::singleShot(0, mainWindow.get(), [w = mainWindow.get(), file] { w->files().openNamed(file); });
        return mainWindow.get();
    });
    title->show();
    const int result = app.exec();
    delete title; // still there only when the program ended before the animation did
    return result;
}
