#include "assets/icons.h"

namespace zelmora
{

namespace
{

QString iconPath(IconId id, int size)
{
    static const char* const names[] = {"zelmora", "backup", "restore", "delete", "jump", "recordlist"};
    return QStringLiteral(":/icons/%1-%2.png").arg(QLatin1String(names[int(id)])).arg(size);
}

} // namespace

QIcon windowIcon(IconId id)
{
    // Larger pictures serve scaled screens, where a 16 or 32 pixel icon would be blown up.
    QIcon icon;
    icon.addFile(iconPath(id, 64), QSize(64, 64));
    icon.addFile(iconPath(id, 48), QSize(48, 48));
    icon.addFile(iconPath(id, 32), QSize(32, 32));
    icon.addFile(iconPath(id, 16), QSize(16, 16));
    return icon;
}

QPixmap iconPixmap(IconId id, int size)
{
    return QPixmap(iconPath(id, size == 16 ? 16 : 32));
}

QString titleFramePath(int k)
{
    return QStringLiteral(":/frames/frame%1.bmp").arg(k);
}

} // namespace zelmora
