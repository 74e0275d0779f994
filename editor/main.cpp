#include "mainwindow.h"
#include "recipe_file.h"
#include "startuptrace.h"
#include "titlewindow.h"

#include <QApplication>
#include <QPointer>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelmora"));
    zelmora::ignoreFileSizeSignal();
    StartupTrace::installIfRequested();

    // The title window plays first and asks for the main window when it is done.
    std::unique_ptr<MainWindow> mainWindow;
    QPointer<TitleWindow> title = new TitleWindow([&mainWindow]() -> QWidget* {
        mainWindow = std::make_unique<MainWindow>();
        return mainWindow.get();
    });
    title->show();
    const int result = app.exec();
    delete title; // still there only when the program ended before the animation did
    return result;
}
