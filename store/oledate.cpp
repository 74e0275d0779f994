#include "store/oledate.h"

#include <QTimeZone>
#include <cmath>

namespace zelmora
{
namespace
{
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
// Beyond these the value names no representable date; such stamps show as the epoch.
constexpr double kLimit = 2958466.0; // 1 January 10000
} // namespace

double toOleDate(const QDateTime& local)
{
    return toOleDate(local.date(), local.time());
}

double toOleDate(QDate date, QTime time)
{
    const double days = double(kEpoch.daysTo(date));
    const double frac = time.msecsSinceStartOfDay() / kMsPerDay;
    return days >= 0 ? days + frac : days - frac;
}

void splitOleDate(double oleDate, QDate* date, QTime* time)
{
    if (!std::isfinite(oleDate) || std::fabs(oleDate) >= kLimit) {
        *date = kEpoch;
        *time = QTime(0, 0);
        return;
    }
    const double days = std::trunc(oleDate);
    const double frac = std::fabs(oleDate - days);
    qint64 ms = qint64(std::llround(frac * kMsPerDay));
    ms = qMin<qint64>(ms, qint64(kMsPerDay) - 1);
    *date = kEpoch.addDays(qint64(days));
    *time = QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime fromOleDate(double oleDate)
{
    QDate date;
    QTime time;
    splitOleDate(oleDate, &date, &time);
    return QDateTime(date, time);
}

double oleNow()
{
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return toOleDate(now);
}

} // namespace zelmora
