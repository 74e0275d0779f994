#include "windowsteps.h"

#include "backup_messages.h"
#include "commondialog.h"
#include "componentbinding.h"
#include "filesearch.h"
#include "messagebox.h"

#include <QLineEdit>

namespace windowsteps
{

void chooseInto(platform::CommonDialog* dialog, QWidget* parent, const QString& filter, bool save, QLineEdit* box)
{
    dialog->setFilter(filter);
    dialog->setFilterIndex(0);
    if (save)
        dialog->showSave(parent);
    else
        dialog->showOpen(parent);
    box->setText(dialog->fileName());
}

bool runComponent(QWidget* window, QObject*& component, const ComponentCall& call, const QString& source,
                  const QString& target)
{
    if (!platform::fileExists(source)) {
        platform::messageBox(backupmsg::NotFound, platform::Exclamation, backupmsg::Title, window);
        return false;
    }
    QString failure;
    if (!component)
        component = componentbinding::create(window, &failure);
    if (component)
        failure = componentbinding::run(component, call.fromProperty, source, call.toProperty, target, call.operation);
    if (failure.isEmpty())
        return true;
    platform::messageBox(failure, platform::Exclamation, backupmsg::Title, window);
    return false;
}

} // namespace windowsteps
