#pragma once

#include "core/database.h"
#include "core/databasesettings.h"
#include "core/serverdatabase.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <cstdio>
#include <cstdlib>

// The database engine of a benchmark, a parameter given in the environment:
// SQLite (the default) or, when QINDRAL_BENCH_PG_URL names a PostgreSQL server
// (postgresql://user@host:port/maintenance-db, or ?host=SOCKETFOLDER&port=N),
// a fresh database "qindral_bench_<pid>" on it, dropped again at the end. The
// program folder's local parameters file is set to use it.
class BenchEngine
{
public:
    explicit BenchEngine(const QString &localParamsFile)
    {
        const QString url = qEnvironmentVariable("QINDRAL_BENCH_PG_URL");
        if (url.isEmpty()) {
            std::fprintf(stderr, "engine: SQLite\n");
            return;
        }
        QString error;
        if (!DatabaseSettings::fromText(url, &m_server, &error) || !m_server.isServer())
            qFatal("QINDRAL_BENCH_PG_URL: %s", qPrintable(error));
        m_name = QStringLiteral("qindral_bench_%1").arg(QCoreApplication::applicationPid());
        admin(QStringLiteral("drop database if exists ") + m_name + QStringLiteral(" with (force)"));
        admin(QStringLiteral("create database ") + m_name);
        DatabaseSettings s = m_server;
        s.name = m_name;
        if (!writeDatabaseSettings(localParamsFile, s))
            qFatal("cannot write %s", qPrintable(localParamsFile));
        std::fprintf(stderr, "engine: PostgreSQL %s\n", qPrintable(s.displayName()));
    }
    ~BenchEngine()
    {
        if (!m_name.isEmpty())
            admin(QStringLiteral("drop database if exists ") + m_name + QStringLiteral(" with (force)"));
    }
    BenchEngine(const BenchEngine &) = delete;
    BenchEngine &operator=(const BenchEngine &) = delete;

    bool onServer() const { return !m_name.isEmpty(); }

private:
    // The name is made above from the process id only.
    void admin(const QString &sql)
    {
        const QString connection = QStringLiteral("qindral-bench-admin");
        QString error;
        if (!Db::openConnection(connection, m_server, &error) ||
            !Db::exec(QSqlDatabase::database(connection, false), sql, {}, &error))
            qFatal("%s: %s", qPrintable(sql), qPrintable(error));
        Db::closeConnection(connection);
    }

    DatabaseSettings m_server;
    QString m_name;
};
