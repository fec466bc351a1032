#pragma once

#include "core/databasesettings.h"

#include <QList>
#include <QString>

#include <functional>

// Copies every row of the program's tables from one database to another, for
// an installation that moves its data into the shared server database (or
// back). The target is made a program database first when it is none; it must
// hold no data but the administrator account of a new database. The rows keep
// their ids; everything is written in one transaction, and the rows of each
// table are counted on both sides at the end.
namespace DatabaseCopy {

struct TableCount
{
    QString table;
    qint64 source = 0;
    qint64 target = 0;
};

struct Progress
{
    QString table;
    qint64 rowsDone = 0;  // of all tables so far
    qint64 rowsTotal = 0; // of all tables
};

struct Result
{
    bool ok = false;
    QString error;
    QList<TableCount> counts;
};

// The program's tables in the order they are copied.
QStringList tables();

Result copy(const DatabaseSettings &from, const DatabaseSettings &to, const QString &adminPassword,
            const std::function<void(const Progress &)> &progress = {});

} // namespace DatabaseCopy
