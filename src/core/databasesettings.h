#pragma once

#include <QString>

// Which database engine holds the program's data, and where.
enum class DatabaseEngine {
    SQLite,     // the file data/local.db of the program folder (the default)
    PostgreSQL, // a database on a server that several workstations share
};

// The connection settings of the local parameters file (section "LocalParams"):
//     DBEngine          "SQLite" (default) or "PostgreSQL"
//     DBHost, DBPort    server name or address (or a socket folder), port (5432)
//     DBName, DBUser    database and user on the server
//     DBServerPassword  enciphered like DBPassword; when empty, libpq takes the
//                       password from ~/.pgpass (or PGPASSFILE)
struct DatabaseSettings
{
    DatabaseEngine engine = DatabaseEngine::SQLite;
    QString path; // SQLite: the database file
    QString host;
    int port = 5432;
    QString name;
    QString user;
    QString password;

    bool isServer() const { return engine == DatabaseEngine::PostgreSQL; }
    // A description for messages and the session: the file's path, or
    // "postgresql://user@host:port/name" (never the password).
    QString displayName() const;

    // Reads "sqlite:PATH" (or a plain path) and
    // "postgresql://[user[:password]@][host][:port]/name[?host=SOCKETFOLDER&port=N]".
    // False (and why) for anything else.
    static bool fromText(const QString &text, DatabaseSettings *out, QString *error = nullptr);
};

// The settings of the local parameters file; path is the SQLite database
// file to use when the engine is SQLite.
DatabaseSettings readDatabaseSettings(const QString &localParamsFile, const QString &path);
// Writes them (the server password enciphered with the program key).
bool writeDatabaseSettings(const QString &localParamsFile, const DatabaseSettings &settings);
