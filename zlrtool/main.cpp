#include "recipe_file.h"
#include "startup.h"
#include "zlrtool.h"

#include <QCoreApplication>
#include <QFile>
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
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("zlrtool"));
    QCoreApplication::setApplicationVersion(zelmora::programVersion());
    zelmora::loadToolkitTranslation();
    zelmora::ignoreFileSizeSignal();
    QFile in, out, err;
    (void)in.open(stdin, QIODevice::ReadOnly);
    (void)out.open(stdout, QIODevice::WriteOnly);
    (void)err.open(stderr, QIODevice::WriteOnly);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.size() == 1 && args.constFirst() == QLatin1String("--version")) {
        std::printf("zlrtool %s\n", qPrintable(zelmora::programVersion()));
        return 0;
    }
    const int status = zlrtool::run(args, out, err, &in);
    out.flush();
    err.flush();
    return status;
}
