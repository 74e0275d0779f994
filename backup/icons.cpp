#include "icons.h"

#include <QPainter>
#include <QPixmap>

namespace icons
{
namespace
{

QIcon computer(const QRect& screen)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(Qt::black);
    p.setBrush(Qt::lightGray);
    p.drawRect(screen);
    p.setBrush(Qt::darkCyan);
    p.drawRect(screen.adjusted(2, 2, -2, -2));
    p.setBrush(Qt::lightGray);
    p.drawRect(QRect(4, 27, 24, 4)); // the case the screen stands on
    p.drawLine(16, screen.bottom() + 1, 16, 26);
    return QIcon(picture);
}

} // namespace

QIcon backupIcon()
{
    return computer(QRect(1, 3, 29, 20));
}

QIcon restoreIcon()
{
    return computer(QRect(7, 0, 17, 24));
}

} // namespace icons
