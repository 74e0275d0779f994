#pragma once

#include <QPointer>
#include <QWidget>

namespace platform
{
class CommonDialog;
}

// The Option window: asks whether to take a backup; "はい" picks a program (the backup
// tool) with the main window's file dialog and starts it, "いいえ" closes the window.
class OptionWindow : public QWidget
{
    Q_OBJECT
public:
    // dialog is the main window's shared file dialog; icon the program's icon.
    OptionWindow(platform::CommonDialog* dialog, const QIcon& icon);

    // Places the window at its fixed place, measured in twips from the primary screen's corner.
    void placeOnScreen();

public Q_SLOTS:
    void startProgram();

private:
    void createControls();

    QPointer<platform::CommonDialog> dialog_;
};
