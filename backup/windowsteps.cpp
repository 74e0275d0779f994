#include "backup/windowsteps.h"

#include "backup/backup_messages.h"
#include "backup/componentbinding.h"
#include "platform/commondialog.h"
#include "platform/filesearch.h"
#include "platform/messagebox.h"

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
