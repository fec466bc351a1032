/*
 * Builds the Jet connection string and takes the database path back out of it; both functions rely
 * on the same literal text around the path.
 */
#include "core/jetconnectionstring.h"

namespace {
const QString kSourceKey = QStringLiteral("Data Source=");
}

QString jetConnectionString(const QString &databasePath, const QString &password)
{
    return QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password='%2'")
        .arg(databasePath, password);
}

QString jetDatabasePath(const QString &connectionString)
{
    const qsizetype at = connectionString.indexOf(kSourceKey);
    if (at < 0)
        return {};
    const qsizetype from = at + kSourceKey.size();
    const qsizetype end = connectionString.indexOf(QStringLiteral(";Jet OLEDB:"), from);
    // A length of -1 makes mid() take the rest, for a string that ends with the path.
    return connectionString.mid(from, end < 0 ? -1 : end - from);
}
