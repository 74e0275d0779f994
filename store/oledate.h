#pragma once

#include <QDateTime>

namespace zelmora {

// Automation dates: days since 30 December 1899 (local time), the fraction the time of day.
// For negative values the fraction still counts forward from midnight (-1.25 is 29 Dec 1899, 06:00).
double toOleDate(const QDateTime& local);
QDateTime fromOleDate(double oleDate);

// The system clock now, to the second, as an automation date.
double oleNow();

} // namespace zelmora
