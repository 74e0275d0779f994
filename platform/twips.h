#pragma once

#include <QPaintDevice>
#include <QRect>
#include <QtMath>

namespace platform
{

// Window places and sizes are given in twips (1/1440 inch): px = twips × logicalDpi / 1440.
inline int twipsToPixelsX(double twips, const QPaintDevice* device)
{
    return qRound(twips * device->logicalDpiX() / 1440.0);
}
inline int twipsToPixelsY(double twips, const QPaintDevice* device)
{
    return qRound(twips * device->logicalDpiY() / 1440.0);
}
inline QRect twipsRect(double left, double top, double width, double height, const QPaintDevice* device)
{
    return QRect(twipsToPixelsX(left, device), twipsToPixelsY(top, device), twipsToPixelsX(width, device),
                 twipsToPixelsY(height, device));
}

} // namespace platform
