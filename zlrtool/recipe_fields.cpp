#include "zlrtool/recipe_fields.h"

#include "store/oledate.h"
#include "zlrtool/text.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace zlrtool
{

QString exportText(const QString& stored)
{
    return zelmora::shownText(stored);
}

QString importText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return zelmora::storedText(text);
}

QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString conversionText(const QList<zelmora::cp932::Substitution>& changes)
{
    QStringList parts;
    for (const zelmora::cp932::Substitution& c : changes) {
        const QString from = zelmora::cp932::shownCharacter(c.from);
        parts << (c.dropped() ? Text::tr("%1 dropped").arg(from)
                              : QStringLiteral("%1 -> %2").arg(from, zelmora::cp932::shownCharacter(c.to)));
    }
    return parts.join(QStringLiteral(", "));
}

QString unkeptText(const QString& unkept)
{
    return zelmora::cp932::shownCharacter(unkept);
}

QString isoStamp(double oleDate)
{
    QDate date;
    QTime time;
    zelmora::splitOleDate(oleDate, &date, &time);
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') +
           time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

std::optional<double> parseIsoStamp(const QString& text)
{
    const QString s = text.trimmed();
    const QDateTime zoned = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (zoned.isValid() && zoned.timeSpec() != Qt::LocalTime) {
        const QDateTime local = zoned.toLocalTime();
        return zelmora::toOleDate(local.date(), local.time());
    }
    const qsizetype sep = s.indexOf(QRegularExpression(QStringLiteral("[T ]")));
    const QDate date = QDate::fromString(sep < 0 ? s : s.left(sep), Qt::ISODate);
    const QTime time = sep < 0 ? QTime(0, 0) : QTime::fromString(s.mid(sep + 1), Qt::ISODateWithMs);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return zelmora::toOleDate(date, time);
}

} // namespace zlrtool
