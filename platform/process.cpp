#include "platform/process.h"

#include <QFileInfo>
#include <QProcess>

namespace platform
{
namespace
{
StartHook& hook()
{
    static StartHook h;
    return h;
}
} // namespace

void setStartHook(StartHook h)
{
    hook() = std::move(h);
}

bool startProgram(const QString& path)
{
    if (hook())
        return hook()(path);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isExecutable())
        return false;
    // The path is the program itself, never a command line: nothing in it is interpreted.
    return QProcess::startDetached(info.absoluteFilePath(), {});
}

} // namespace platform
