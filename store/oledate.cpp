#include "oledate.h"

#include <QTimeZone>
#include <cmath>

namespace zelmora {
namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
// Beyond these the value names no representable date; such stamps show as the epoch.
constexpr double kLimit = 2958466.0; // 1 January 10000
} // namespace

double toOleDate(const QDateTime& local)
{
    const double days = double(kEpoch.daysTo(local.date()));
    const double frac = local.time().msecsSinceStartOfDay() / kMsPerDay;
    return days >= 0 ? days + frac : days - frac;
}

QDateTime fromOleDate(double oleDate)
{
    if (!std::isfinite(oleDate) || std::fabs(oleDate) >= kLimit)
        return QDateTime(kEpoch, QTime(0, 0));
    const double days = std::trunc(oleDate);
    const double frac = std::fabs(oleDate - days);
    qint64 ms = qint64(std::llround(frac * kMsPerDay));
    ms = qMin<qint64>(ms, qint64(kMsPerDay) - 1);
    return QDateTime(kEpoch.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double oleNow()
{
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return toOleDate(now);
}

} // namespace zelmora
