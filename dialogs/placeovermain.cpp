#include "dialogs/placeovermain.h"

#include <QWidget>
#include <cmath>

void PlaceOverMain(QWidget* dialog, const QWidget* mainWindow)
{
    const QRect outer = mainWindow->frameGeometry();
    QSize own = dialog->frameGeometry().size();
    // A window not shown yet has no frame; it will get one like the main window's.
    if (!dialog->isVisible() && own == dialog->size())
        own += outer.size() - mainWindow->size();
    const double left = outer.x() + outer.width() / 2.0 - own.width() / 2.0;
    const double top = outer.y() + outer.height() / 3.0 - own.height() / 2.0;
    // Pixels are whole: round half up in both directions so negative places behave alike.
    dialog->move(int(std::floor(left + 0.5)), int(std::floor(top + 0.5)));
}
