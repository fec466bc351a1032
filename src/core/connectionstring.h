#pragma once

#include <QString>

// The connection string kept in the session and passed around. The program
// opens its SQLite database from the path in it; the format is kept as the
// stored form of older installations.
QString buildConnectionString(const QString &databasePath, const QString &password);
// The database path inside a connection string built above (empty when absent).
QString databasePathOf(const QString &connectionString);
