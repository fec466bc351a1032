#pragma once

#include <QDateTime>

// The program's one clock. Transcript numbers, ages and timers read the time
// here, so that tests can set it.
namespace Clock {
QDateTime now();
inline QDate today()
{
    return now().date();
}
void setFixed(const QDateTime &t); // an invalid time returns to the system clock
void reset();
} // namespace Clock
