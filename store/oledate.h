#pragma once

#include <QDateTime>

namespace zelmora
{

// Automation dates: days since 30 December 1899 (local time), the fraction the time of day.
// For negative values the fraction still counts forward from midnight (-1.25 is 29 Dec 1899, 06:00).
double toOleDate(const QDateTime& local);
QDateTime fromOleDate(double oleDate);
// The date and time of day an automation date names, kept apart so that no time zone rule
// (a daylight-saving gap) can move them; the inverse is toOleDate(date, time).
void splitOleDate(double oleDate, QDate* date, QTime* time);
double toOleDate(QDate date, QTime time);

// The system clock now, to the second, as an automation date.
double oleNow();

} // namespace zelmora
