#pragma once

#include <QString>

class QObject;

// Late-bound use of the backup component: the tool knows it only by the names in backup_api.h.
namespace componentbinding
{

// The component library's path: in the program's own folder, never a search path.
QString libraryPath();

// Creates a component from the library in folder, owned by parent. On failure returns
// nullptr and sets message to the text to show.
QObject* create(const QString& folder, QObject* parent, QString* message);
// The same from the program's own folder.
QObject* create(QObject* parent, QString* message);

// Test hook: while folder is not empty, the program's own folder is replaced by it.
void setFolderForTests(const QString& folder);

// Assigns fromProperty := from and toProperty := to, then calls operation. Returns the
// text to show for a failure, or an empty string after success.
QString run(QObject* component, const char* fromProperty, const QString& from, const char* toProperty,
            const QString& to, const char* operation);

} // namespace componentbinding
