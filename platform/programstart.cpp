#include "platform/programstart.h"

#include "platform/accessibility.h"
#include "startup/startup.h"

#include <QApplication>

namespace platform
{

int runWindowedProgram(int argc, char* argv[], const QString& applicationName, const QString& help, bool takesFile,
                       const std::function<int(const QString& file)>& run)
{
    const zelmora::ProgramUsage usage{zelmora::invokedName(argv[0]), help, takesFile};
    if (zelmora::answerInfoOptions(argc, argv, usage))
        return 0;

    // An unusable command line is refused before the application object needs a display.
    QString file;
    zelmora::Error error;
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!zelmora::readCommandLine(zelmora::withoutToolkitOptions(args), usage, &file, &error))
        return zelmora::reportUsageError(usage, error);

    QApplication app(argc, argv);
    QApplication::setApplicationName(applicationName);
    QApplication::setApplicationVersion(zelmora::programVersion());
    zelmora::loadToolkitTranslation();
    installAccessibleInterfaces();
    if (!zelmora::readCommandLine(app.arguments().mid(1), usage, &file, &error))
        return zelmora::reportUsageError(usage, error);
    zelmora::ignoreFileSizeSignal();
    return run(file);
}

} // namespace platform
