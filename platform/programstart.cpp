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

    QApplication app(argc, argv);
    QApplication::setApplicationName(applicationName);
    QApplication::setApplicationVersion(zelmora::programVersion());
    zelmora::loadToolkitTranslation();
    installAccessibleInterfaces();
    QString file;
    zelmora::Error error;
    if (!zelmora::readCommandLine(app.arguments().mid(1), usage, &file, &error))
        return zelmora::reportUsageError(usage, error);
    zelmora::ignoreFileSizeSignal();
    return run(file);
}

} // namespace platform
