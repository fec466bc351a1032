#pragma once

#include "core/sqlhelpers.h"

#include <QSqlDatabase>
#include <QString>

class Session;

// Opening the program's database. The verbs keep one meaning each, here and
// in core/serverdatabase.h:
//   open    adds a connection on a database that is there; nothing is written.
//   create  builds a new database where there is none; fails when one exists.
//   ensure  makes sure a program database is there: creates it when it is
//           missing (or, for a file, empty) and leaves one that holds data as
//           it is; no connection is kept.
//   start   everything the session needs before its work: ensure, open the
//           shared connection, bring the schema up to date.
// The SQL helpers and Transaction are in core/sqlhelpers.h; the server
// database in core/serverdatabase.h.
namespace Db {

// Opens (adds) the connection `name` on the SQLite file at path, switches it to
// write-ahead logging and checks that the file is a database that can be read
// and written now. A missing file is an error unless createIfMissing. On failure
// the connection is removed again and error says why.
bool openConnection(const QString &name, const QString &path, QString *error, bool createIfMissing = false);
// Closes and removes the connection `name` (no-op when there is none).
void closeConnection(const QString &name);

// Moves everything committed into the database file itself, so that the one
// file holds all data (before a copy of data/local.db is made: with
// write-ahead logging, recent changes live in "local.db-wal" until then).
bool checkpoint(const QSqlDatabase &db, QString *error = nullptr);

} // namespace Db

// Creates the database file of a new installation with the whole current
// schema and the administrator account "admin" whose password is
// adminPassword. The database is built in a temporary file beside path and
// renamed to path only when complete, so that path is never a part-built
// database, also when the program is ended in the middle. The file is readable
// by its owner only, and so is its folder when this makes it. Fails (and
// leaves no file behind) when the file exists or cannot be created.
bool createDatabaseFile(const QString &path, const QString &adminPassword, QString *error = nullptr);

// For the start-up: makes sure path is the program's database. A missing file
// is created. A file of 0 bytes or an SQLite file without any table (what an
// interrupted creation of an older version left) is renamed to
// "<name>.broken-<yyyyMMddHHmmss>" and a new database is created; notice then
// receives the message for the user (empty otherwise). Any other file is left
// as it is: the login reports what is wrong with it.
bool ensureDatabaseFile(const QString &path, const QString &adminPassword, QString *notice, QString *error = nullptr);

// Opens the session's shared connection on the session's database (the
// SQLite file data/local.db of the program folder, which must exist, or the
// server database of the local parameters) and sets connectionString. No
// schema work, nothing written.
bool openSharedConnection(Session &session, QString *error = nullptr);

// Brings the schema of the session's open database up to the program's
// version (Schema::upgradeSchema) when the recorded level ("UnitInfo"/"ver")
// differs from softVersion, else makes sure its indexes exist; the session
// then records the program's version as its level.
void bringSchemaUpToDate(Session &session);

// For the command line and for tests (the windowed start-up takes the same
// steps with the login in between): ensureSessionDatabase, then
// openSharedConnection, then bringSchemaUpToDate. False with the reason when
// the first or second step fails; the session is then not connected.
bool startSessionDatabase(Session &session, QString *error = nullptr);
