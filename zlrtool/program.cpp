#include "zlrtool/program.h"

#include "startup/startup.h"
#include "zlrtool/zlrtool.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace zlrtool
{

int runCommandLine(const PageRuns& pages)
{
    QCoreApplication::setApplicationName(QStringLiteral("zlrtool"));
    QCoreApplication::setApplicationVersion(zelmora::programVersion());
    // Japanese under a Japanese locale, Qt's own words among them; English otherwise.
    if (zelmora::loadProgramTranslation(QStringLiteral("zlrtool")))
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
    const int status = run(args, out, err, &in, pages);
    out.flush();
    err.flush();
    return status;
}

} // namespace zlrtool
