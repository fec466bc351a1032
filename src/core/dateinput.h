#pragma once

#include <QDate>
#include <QString>

// A date as a user types it: yyyy-MM-dd, yyyy.MM.dd or yyyy/MM/dd (month and
// day of one or two digits), or yyyyMMdd; blanks around it are ignored. Any
// other text, or a day the calendar does not have, gives an invalid date.
QDate parseTypedDate(const QString &text);
