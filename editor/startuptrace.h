#pragma once

#include <QObject>

// With ZELMORA_TRACE_STARTUP set, prints the monotonic time (ns) at which the title window
// and the main window are first exposed, and ends the program at once when the main window is up.
// The benchmark uses it to time start-up from outside.
class StartupTrace : public QObject
{
    Q_OBJECT
public:
    static void installIfRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool titleSeen_ = false;
};
