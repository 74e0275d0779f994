#pragma once

#include <QString>

class QLineEdit;
class QObject;
class QWidget;
namespace platform
{
class CommonDialog;
}

// The steps the backup window and the restore window take alike.
namespace windowsteps
{

// Shows dialog with one file type and puts the name it reports into box: after a cancel
// that is the name it reported last, since a cancel leaves the dialog's name unchanged.
void chooseInto(platform::CommonDialog* dialog, QWidget* parent, const QString& filter, bool save, QLineEdit* box);

// One call of the backup component: the two path properties and the operation.
struct ComponentCall {
    const char* fromProperty;
    const char* toProperty;
    const char* operation;
};

// Has the window's component (created on first use, owned by window) run call from source
// to target, once source names an existing file. Every failure is shown in window; true once
// the component did its work.
bool runComponent(QWidget* window, QObject*& component, const ComponentCall& call, const QString& source,
                  const QString& target);

} // namespace windowsteps
