#pragma once

#include "core/databasesettings.h"

#include <QSqlDatabase>
#include <QString>

class Session;
class SharedConnection;

// The database of an installation as its settings name it, a PostgreSQL
// server database or the SQLite file: opening a connection on it, the
// connection string of the server form, and the ensure steps of the start-up
// (the verbs as in core/database.h).
namespace Db {

// Opens (adds) the connection `name` on the database the settings name: the
// SQLite file (Db::openConnection with its path), or the PostgreSQL database
// on its server (the server must answer within a few seconds; a statement
// waits at most as long for another workstation's write lock as SQLite's busy
// timeout). On failure the connection is removed again and error says why.
bool openConnection(const QString &name, const DatabaseSettings &settings, QString *error,
                    bool createIfMissing = false);

} // namespace Db

// The database of this installation: the connection settings of the local
// parameters file, with data/local.db of the program folder for SQLite.
DatabaseSettings sessionDatabaseSettings(const Session &session);

// The connection string of a server database (the session keeps and passes it
// as it does the SQLite one, core/jetconnectionstring.h) and the settings
// inside either form; an SQLite connection string gives the SQLite settings
// with its database path.
QString serverConnectionString(const DatabaseSettings &settings);
DatabaseSettings settingsOfConnectionString(const QString &connectionString);

// Makes sure the database of settings is a program database (see
// ensureSessionDatabase); adminPassword is the new administrator's password.
bool ensureDatabase(const DatabaseSettings &settings, const QString &adminPassword, QString *notice,
                    QString *error = nullptr);

// For the start-up: makes sure the session's database is the program's
// database: the SQLite file as ensureDatabaseFile does, or on PostgreSQL
// the server database (which the administrator created, empty) gets the whole
// schema and the administrator account when it has no table "sysuser" yet.
// Before that, a restore that was interrupted is finished or undone (notice
// then says so), and an SQLite database is never created where the program
// folder has none while a folder set aside or a backup holds one (false, and
// error names where the data lie).
bool ensureSessionDatabase(const Session &session, QString *notice, QString *error = nullptr);
