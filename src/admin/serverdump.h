#pragma once

#include "core/databasesettings.h"

#include <QString>

#include <functional>

// The server database of a backup copy: written by pg_dump in its custom
// format, read back by pg_restore. The tools are run directly (no shell) with
// the connection settings as separate arguments; the password reaches them
// only through a temporary passfile readable by its owner alone (PGPASSFILE),
// never on their command line. Without a password in the settings libpq reads
// ~/.pgpass as for the program.

// The file of a backup copy, relative to it, that holds the server database.
QString serverDumpFileName();

// Called about every 50 ms while a tool runs; returning false stops it.
using ToolKeepGoing = std::function<bool()>;

struct ToolResult
{
    enum class Status { Done, Cancelled, Failed };
    Status status = Status::Failed;
    QString error; // for the user, in Chinese, when Failed: the tool's own reason included
};

// Writes the database of settings into file (created readable by its owner
// only). A cancel kills pg_dump; a cancelled or failed dump removes file.
ToolResult dumpServerDatabase(const DatabaseSettings &settings, const QString &file,
                              const ToolKeepGoing &keepGoing = {});

// Empty when file is an archive pg_restore can read (its table of contents),
// else the reason.
QString serverDumpProblem(const QString &file);

// Empty when pg_restore is installed, else the message that names its package.
QString restoreToolMissing();

// Replaces the contents of the database of settings by those of the dump, in
// one transaction (pg_restore --clean --if-exists --single-transaction): a
// failure anywhere leaves the database as it was. Objects are owned by the
// settings' user, whoever owned them where the dump was made. Not cancellable:
// the transaction may already be committing.
ToolResult restoreServerDatabase(const DatabaseSettings &settings, const QString &file);
