#pragma once

#include <QString>

// The connection string of an SQLite installation as the session keeps and
// passes it: the Jet OLEDB form that older installations stored
// ("Provider=Microsoft.JET.OLEDB.4.0;Data Source=<path>;Jet OLEDB:Database
// Password='<password>'"). Only the path in it is used to open the database;
// the server form is in core/serverdatabase.h.
QString jetConnectionString(const QString &databasePath, const QString &password);
// The database path inside such a string: the text after "Data Source=" up to
// ";Jet OLEDB:" (or to the end); empty when the string has no "Data Source=".
QString jetDatabasePath(const QString &connectionString);
