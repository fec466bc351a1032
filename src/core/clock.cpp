#include "core/clock.h"

namespace {
QDateTime g_fixed;
}

namespace Clock {

QDateTime now()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

void setFixed(const QDateTime &t)
{
    g_fixed = t;
}

void reset()
{
    g_fixed = QDateTime();
}

} // namespace Clock
