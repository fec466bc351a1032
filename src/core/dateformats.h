#pragma once

#include <QString>

// The process-wide formats of dates and times: "yyyy-MM-dd" and "HH:mm".
namespace DateFormats {
inline QString date()
{
    return QStringLiteral("yyyy-MM-dd");
}
inline QString time()
{
    return QStringLiteral("HH:mm");
}
inline QString dateTime()
{
    return QStringLiteral("yyyy-MM-dd HH:mm");
}
// Timestamps stored in the database (sortable text).
inline QString stored()
{
    return QStringLiteral("yyyy-MM-dd HH:mm:ss");
}
} // namespace DateFormats
