#include "backupwindow.h"
#include "recipe_file.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Back Up"));
    // The component writes files in this process; a size limit must fail a write, not end the tool.
    zelmora::ignoreFileSizeSignal();
    BackupWindow window;
    window.show();
    return app.exec();
}
