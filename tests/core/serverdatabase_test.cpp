// The engine choice of the connection settings, the schema in PostgreSQL's
// forms, and (on the server run) what the server database adds: its creation,
// the names of its columns and a refused connection.

#include "testhome.h"
#include "testserver.h"

#include "core/database.h"
#include "core/login.h"
#include "core/schema.h"
#include "core/serverdatabase.h"
#include "core/sqldialect.h"
#include "core/utilities.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DatabaseAddress, ReadsSqliteAndPostgresAddressesAndRefusesOthers)
{
    struct Case
    {
        QString text;
        bool ok;
        DatabaseEngine engine;
        QString pathOrName, host, user, password;
        int port;
    };
    const QList<Case> cases{
        {u"sqlite:/srv/data/local.db"_s, true, DatabaseEngine::SQLite, u"/srv/data/local.db"_s, {}, {}, {}, 5432},
        {u"/srv/数据/local.db"_s, true, DatabaseEngine::SQLite, u"/srv/数据/local.db"_s, {}, {}, {}, 5432},
        {u"postgresql://zhang:p%40ss@db.office:6000/qindral"_s, true, DatabaseEngine::PostgreSQL, u"qindral"_s,
         u"db.office"_s, u"zhang"_s, u"p@ss"_s, 6000},
        {u"postgres://zhang@/qindral?host=/tmp/sock&port=7000"_s,
         true,
         DatabaseEngine::PostgreSQL,
         u"qindral"_s,
         u"/tmp/sock"_s,
         u"zhang"_s,
         {},
         7000},
        {u"postgresql://db.office/qindral"_s,
         true,
         DatabaseEngine::PostgreSQL,
         u"qindral"_s,
         u"db.office"_s,
         {},
         {},
         5432},
        {u"postgresql://db.office/"_s, false, {}, {}, {}, {}, {}, 0},
        {u"postgresql://db.office:99999/x"_s, false, {}, {}, {}, {}, {}, 0},
        {u"mysql://db.office/qindral"_s, false, {}, {}, {}, {}, {}, 0},
        {u"sqlite:"_s, false, {}, {}, {}, {}, {}, 0},
    };
    for (const Case &c : cases) {
        DatabaseSettings s;
        QString error;
        const bool ok = DatabaseSettings::fromText(c.text, &s, &error);
        ASSERT_EQ(ok, c.ok) << c.text.toStdString();
        if (!ok) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(s.engine, c.engine) << c.text.toStdString();
        EXPECT_EQ(s.isServer() ? s.name : s.path, c.pathOrName) << c.text.toStdString();
        if (s.isServer()) {
            EXPECT_EQ(s.host, c.host);
            EXPECT_EQ(s.user, c.user);
            EXPECT_EQ(s.password, c.password);
            EXPECT_EQ(s.port, c.port);
            EXPECT_FALSE(s.displayName().contains(c.password.isEmpty() ? u"\x01"_s : c.password));
        }
    }
}

using ConnectionSettings = TestHome;

TEST_F(ConnectionSettings, SqliteIsTheDefaultAndTheServerPasswordIsStoredEnciphered)
{
    const QString ini = path(u"settings.ini"_s);
    const DatabaseSettings none = readDatabaseSettings(ini, path(u"data/local.db"_s));
    EXPECT_EQ(none.engine, DatabaseEngine::SQLite);
    EXPECT_EQ(none.path, path(u"data/local.db"_s));

    DatabaseSettings server;
    server.engine = DatabaseEngine::PostgreSQL;
    server.host = u"db.office"_s;
    server.port = 6432;
    server.name = u"qindral"_s;
    server.user = u"zhang"_s;
    server.password = u"秘密-pass'1"_s;
    ASSERT_TRUE(writeDatabaseSettings(ini, server));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray stored = f.readAll();
    EXPECT_FALSE(stored.contains("pass'1"));
    EXPECT_FALSE(readIni(ini, u"LocalParams"_s, u"DBServerPassword"_s).isEmpty());

    const DatabaseSettings back = readDatabaseSettings(ini, {});
    EXPECT_EQ(back.engine, DatabaseEngine::PostgreSQL);
    EXPECT_EQ(back.host, server.host);
    EXPECT_EQ(back.port, server.port);
    EXPECT_EQ(back.name, server.name);
    EXPECT_EQ(back.user, server.user);
    EXPECT_EQ(back.password, server.password);
    // The session's connection string carries the same database.
    const DatabaseSettings viaString = settingsOfConnectionString(serverConnectionString(back));
    EXPECT_EQ(viaString.host, server.host);
    EXPECT_EQ(viaString.password, server.password);
    EXPECT_EQ(viaString.name, server.name);

    // No password: libpq reads ~/.pgpass.
    server.password.clear();
    ASSERT_TRUE(writeDatabaseSettings(ini, server));
    EXPECT_EQ(readDatabaseSettings(ini, {}).password, QString());
}

TEST(SqlDialect, TheSchemaInPostgresFormsKeepsItsNamesAndDropsSqliteForms)
{
    QStringList statements = Schema::creationStatements();
    for (const Schema::UpgradeStep &step : Schema::upgradeSteps())
        statements += step.statements;
    for (const QString &sql : statements) {
        EXPECT_EQ(Db::schemaStatement(DatabaseEngine::SQLite, sql), sql);
        const QString pg = Db::schemaStatement(DatabaseEngine::PostgreSQL, sql);
        for (const QString &sqliteOnly :
             {u"autoincrement"_s, u"datetime"_s, u"blob"_s, u"varchar(255)"_s, u"nocase"_s, u"localtime'"_s})
            EXPECT_FALSE(pg.contains(sqliteOnly, Qt::CaseInsensitive)) << pg.toStdString();
    }
    EXPECT_EQ(Db::schemaStatement(DatabaseEngine::PostgreSQL,
                                  u"create table WSBG(id integer primary key autoincrement,WJM VARCHAR(255),"
                                  "WJNR blob,CJSJ Datetime default (datetime('now','localtime')))"_s),
              u"create table WSBG(id integer generated by default as identity primary key,WJM varchar,"
              "WJNR bytea,CJSJ varchar default (to_char(localtimestamp,'YYYY-MM-DD HH24:MI:SS')))"_s);
}

using ServerDatabase = TestHome;

TEST_F(ServerDatabase, ANewServerDatabaseGetsTheSchemaOnceAndReadsNamesInAnyCase)
{
    if (!testingOnServer())
        GTEST_SKIP() << "needs a PostgreSQL server (QINDRAL_TEST_PG_URL)";
    QString error;
    ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << error.toStdString();
    QSqlDatabase db = m_session->database();
    EXPECT_EQ(Db::engineOf(db), DatabaseEngine::PostgreSQL);
    for (const QString &t :
         {u"thxx"_s, u"sysuser"_s, u"sysLog"_s, u"sysLoginFail"_s, u"RYXX"_s, u"WSBG"_s, u"THXX_LYLX"_s})
        EXPECT_TRUE(Db::tableExists(db, t)) << t.toStdString();
    ASSERT_TRUE(Db::exec(db, u"insert into thxx(AJBH,ajmc,thkssj) values(?,?,?)"_s,
                         {u"11010120260309001"_s, u"关于与张三谈话的笔录"_s, u"2026-03-09 10:30:00"_s}));
    QSqlQuery q(db);
    ASSERT_TRUE(Db::run(q, u"select AJBH, ajbh, AJMC, thkssj, id from THXX"_s));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(u"AJBH"_s).toString(), u"11010120260309001"_s);
    EXPECT_EQ(q.value(1).toString(), u"11010120260309001"_s);
    EXPECT_EQ(q.value(u"Ajmc"_s).toString(), u"关于与张三谈话的笔录"_s);
    EXPECT_EQ(Db::fromDbDateTime(q.value(3)), QDateTime(QDate(2026, 3, 9), QTime(10, 30)));
    q.finish();
    // User numbers stay unique without regard to letter case, as on SQLite.
    EXPECT_FALSE(Db::exec(db, u"insert into sysuser(YHBH,YHMC) values(?,?)"_s, {u"ADMIN"_s, u"x"_s}));
    // A second start leaves the data as it is.
    m_session->connection.drop();
    ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << error.toStdString();
    EXPECT_EQ(Db::scalar(m_session->database(), u"select count(*) from thxx"_s).toInt(), 1);
    EXPECT_EQ(Db::scalar(m_session->database(), u"select count(*) from sysuser"_s).toInt(), 1);
}

TEST_F(ServerDatabase, AServerThatDoesNotAnswerGivesTheConnectionFault)
{
    if (!testingOnServer())
        GTEST_SKIP() << "needs a PostgreSQL server (QINDRAL_TEST_PG_URL)";
    QTemporaryDir noServer;
    DatabaseSettings s = testServer();
    s.host = noServer.path(); // a socket folder where no server listens
    s.name = u"qindral"_s;
    ASSERT_TRUE(writeDatabaseSettings(path(u"qindral.ini"_s), s));
    restart();
    QString detail;
    EXPECT_EQ(Login::authenticate(*m_session, u"admin"_s, u"907318"_s, &detail), Login::Fault::NoConnection);
    EXPECT_FALSE(detail.isEmpty());
    EXPECT_TRUE(Db::failureReason(detail).startsWith(u"不能连接数据库服务器"_s)) << detail.toStdString();
    QString error;
    EXPECT_FALSE(startSessionDatabase(*m_session, &error));
}

// A server that goes away after the login: the windows say that the server
// cannot be reached, not that some file is not connected.
TEST_F(ServerDatabase, ALostServerIsNamedAsTheReasonOfAMissingConnection)
{
    if (!testingOnServer())
        GTEST_SKIP() << "needs a PostgreSQL server (QINDRAL_TEST_PG_URL)";
    QString error;
    ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << error.toStdString();
    EXPECT_TRUE(m_session->connection.unavailableReason().isEmpty());
    QTemporaryDir noServer;
    DatabaseSettings s = settingsOfConnectionString(m_session->connection.connectionString);
    s.host = noServer.path();
    m_session->connection.connectionString = serverConnectionString(s);
    m_session->connection.drop();
    EXPECT_FALSE(m_session->database().isOpen());
    const QString reason = m_session->connection.unavailableReason();
    EXPECT_TRUE(reason.startsWith(u"不能连接数据库服务器"_s)) << reason.toStdString();
    EXPECT_FALSE(reason.contains(u"local.db"_s)) << reason.toStdString();
}

} // namespace
