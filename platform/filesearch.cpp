#include "platform/filesearch.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform
{
namespace
{

bool isHidden(const QString& name)
{
    return name.startsWith(QLatin1Char('.'));
}

QRegularExpression nameExpression(const QString& wildcard)
{
    QString rx;
    for (const QChar c : wildcard) {
        if (c == QLatin1Char('*'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx));
}

} // namespace

bool fileExists(const QString& pattern)
{
    if (pattern.isEmpty() || pattern.endsWith(QLatin1Char('/')))
        return false;
    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
    const QString name = pattern.mid(slash + 1);
    if (isHidden(name))
        return false;
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) {
        const QFileInfo info(pattern);
        return info.isFile();
    }

    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : pattern.left(slash);
    const QRegularExpression rx = nameExpression(name);
    // QDir::Files without Hidden and System: ordinary files (and links to them) only.
    const QStringList entries = QDir(folder).entryList(QDir::Files);
    for (const QString& entry : entries) {
        if (rx.match(entry).hasMatch())
            return true;
    }
    return false;
}

} // namespace platform
