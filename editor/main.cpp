#include "mainwindow.h"
#include "recipe_file.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelmora"));
    zelmora::ignoreFileSizeSignal();
    MainWindow window;
    window.show();
    return app.exec();
}
