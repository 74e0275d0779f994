#include "placeovermain.h"

#include <QWidget>

void PlaceOverMain(QWidget* dialog, const QWidget* mainWindow)
{
    const QRect outer = mainWindow->frameGeometry();
    const double left = outer.x() + outer.width() / 2.0 - dialog->frameGeometry().width() / 2.0;
    const double top = outer.y() + outer.height() / 3.0 - dialog->frameGeometry().height() / 2.0;
    dialog->move(int(left), int(top));
}
