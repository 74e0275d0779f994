#include "editor/startuptrace.h"

#include "platform/objectnames.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace
{
long long monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}
} // namespace

void StartupTrace::installIfRequested()
{
    if (qEnvironmentVariableIsEmpty("ZELMORA_TRACE_STARTUP"))
        return;
    qApp->installEventFilter(new StartupTrace);
}

bool StartupTrace::eventFilter(QObject* watched, QEvent* event)
{
    // Exposure is told to the native window of a widget, which is named after it.
    if (event->type() != QEvent::Expose || !watched->isWindowType())
        return false;
    const QString name = watched->objectName();
    const QLatin1String suffix(objname::NativeWindowSuffix);
    if (name == QLatin1String(objname::TitleWindow) + suffix && !titleSeen_) {
        titleSeen_ = true;
        std::printf("shown %s %lld\n", objname::TitleWindow, monotonicNs());
    } else if (name == QLatin1String(objname::MainWindow) + suffix) {
        std::printf("shown %s %lld\n", objname::MainWindow, monotonicNs());
        std::fflush(stdout);
        // Leave at once: an ordinary quit would close the main window and ask the exit question.
        std::_Exit(0);
    }
    std::fflush(stdout);
    return false;
}
