// zlrtool-pages: every command of zlrtool, print, import-web and serve included, which zlrtool
// hands over to it.
#include "zlrtool/pages.h"
#include "zlrtool/program.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char* argv[])
{
    // print lays out pages with fonts, which takes Qt Gui. It never shows a window, so it
    // runs on the offscreen platform and needs no display; the other commands stay Qt Core.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::strcmp(argv[1], "print") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The command reports its own outcome; what Qt says of its set-up (a missing
        // XDG_RUNTIME_DIR, say) means nothing to the user and is not shown.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtFatalMsg)
                std::fprintf(stderr, "zlrtool: %s\n", qPrintable(message));
        });
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return zlrtool::runCommandLine(zlrtool::kPagesInProcess);
}
