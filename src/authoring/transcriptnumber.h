#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Transcript numbers (AJBH): the unit's admin number, the day as yyyymmdd and a
// counter of the day starting at 001.
namespace TranscriptNumber {

// The day's prefix: adminNo + yyyymmdd.
QString dayPrefix(const QString &adminNo, const QDate &day);
// The number after the highest of the given numbers that carry the prefix and a
// counter of digits; prefix + "001" when there is none. Counters past 999 grow a
// digit rather than running into the next day.
QString nextAfter(const QString &prefix, const QStringList &existing);
// Reads the day's numbers from thxx and answers the next one; empty with the
// reason in error when the database fails. Run it inside the transaction that
// inserts the row.
QString allocate(QSqlDatabase db, const QString &adminNo, const QDate &day, QString *error = nullptr);

// A LIKE pattern matching texts that start with prefix (escape character '\').
QString likePrefixPattern(const QString &prefix);
// The statement by which allocate reads the day's numbers, with one value: the
// likePrefixPattern of the day's prefix.
QString dayNumbersStatement();

} // namespace TranscriptNumber
