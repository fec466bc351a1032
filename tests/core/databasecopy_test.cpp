// Moving an installation's data between databases: SQLite to SQLite always,
// and on the server run SQLite -> PostgreSQL -> SQLite through qindral-cli.

#include "testhome.h"
#include "testserver.h"

#include "core/database.h"
#include "core/databasecopy.h"
#include "core/serverdatabase.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const char kBlobBytes[] = "BDOC\x00\x01\xff\xfe word \x00 document";
const QByteArray kBlob(kBlobBytes, sizeof(kBlobBytes) - 1);

class DatabaseCopyTest : public TestHome
{
protected:
    void TearDown() override
    {
        for (const QString &name : {u"a"_s, u"b"_s})
            Db::closeConnection(name);
        TestHome::TearDown();
    }

    QSqlDatabase open(const QString &name, const DatabaseSettings &s)
    {
        QString error;
        EXPECT_TRUE(Db::openConnection(name, s, &error)) << error.toStdString();
        return QSqlDatabase::database(name, false);
    }

    static DatabaseSettings file(const QString &p)
    {
        DatabaseSettings s;
        s.path = p;
        return s;
    }

    // A source with a gap in the ids, Chinese text, a document blob and a
    // second user.
    DatabaseSettings makeSource()
    {
        const QString p = path(u"source/local.db"_s);
        QString error;
        EXPECT_TRUE(createDatabaseFile(p, u"907318"_s, &error)) << error.toStdString();
        QSqlDatabase db = open(u"a"_s, file(p));
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(Db::exec(db, u"insert into thxx(AJBH,ajmc,thnr,sfjm,thkssj,cuserno) values(?,?,?,?,?,?)"_s,
                                 {QString(u"1101012026030900"_s + QString::number(i)), u"关于与张三谈话的笔录"_s,
                                  u"问：你叫什么\r\n答：张三。'\\%_"_s, 0, u"2026-03-09 10:30:00"_s, u"admin"_s}));
        EXPECT_TRUE(Db::exec(db, u"delete from thxx where id=2"_s));
        EXPECT_TRUE(Db::exec(db,
                             u"insert into thxx_ls(thxx_id,bbh,xgsj,xgyh,xgzd,czlx,AJBH,ajmc,thnr,sfjm,cuserno) "
                             "values(?,?,?,?,?,?,?,?,?,?,?)"_s,
                             {2, 1, u"2026-03-09 11:00:00"_s, u"admin"_s, QString(), u"删除"_s, u"11010120260309002"_s,
                              u"关于与张三谈话的笔录"_s, u"QUJDRA=="_s, 1, u"admin"_s}));
        EXPECT_TRUE(Db::exec(db,
                             u"insert into thxx_jym(jym,thxx_id,AJBH,bbh,ym,ymnr,qfsj,qfyh) values(?,?,?,?,?,?,?,?)"_s,
                             {u"ABCDEFGHJKMN"_s, 1, u"11010120260309001"_s, 1, 1, u"问：你叫什么\n答：张三。"_s,
                              u"2026-03-09 10:40:00"_s, u"admin"_s}));
        EXPECT_TRUE(Db::exec(db, u"insert into RYXX(RYBH,THDX_XM,THDX_SFZM) values(?,?,?)"_s,
                             {u"1101010000001"_s, u"张三"_s, u"11010519491231002X"_s}));
        EXPECT_TRUE(Db::exec(db, u"insert into WSBG(XH,RYBH,WJM,WJNR) values(?,?,?,?)"_s,
                             {u"WS20260309001"_s, u"1101010000001"_s, u"谈话通知书"_s, kBlob}));
        EXPECT_TRUE(Db::exec(db, u"insert into sysuser(YHBH,YHMC,YHMM,SFYX) values(?,?,?,?)"_s,
                             {u"zhang"_s, u"张三"_s, u"hash"_s, 1}));
        EXPECT_TRUE(Db::exec(db, u"insert into sysLog(YHBH,dlrq,yHMC,DLIP) values(?,?,?,?)"_s,
                             {u"zhang"_s, u"2026-03-09 08:00:00"_s, u"张三"_s, u"127.0.0.1"_s}));
        db = QSqlDatabase();
        Db::closeConnection(u"a"_s);
        return file(p);
    }

    // Every row of every table, as text, in id order.
    QStringList contents(const DatabaseSettings &s)
    {
        QSqlDatabase db = open(u"b"_s, s);
        QStringList out;
        for (const QString &t : DatabaseCopy::tables()) {
            QSqlQuery q(db);
            const bool hasId = t != u"sysuser";
            EXPECT_TRUE(Db::run(q, u"select * from "_s + t + (hasId ? u" order by id"_s : u" order by YHBH"_s)));
            while (q.next()) {
                QStringList row{t};
                const QSqlRecord r = q.record();
                for (int i = 0; i < r.count(); ++i) {
                    const QVariant v = q.value(i);
                    const QString name = r.fieldName(i).toLower();
                    row << name + u'=' +
                               (v.isNull()
                                    ? u"NULL"_s
                                    : (name == u"wjnr" ? QString::fromLatin1(v.toByteArray().toHex()) : v.toString()));
                }
                row.sort();
                out << row.join(u'|');
            }
        }
        db = QSqlDatabase();
        Db::closeConnection(u"b"_s);
        return out;
    }

    qlonglong nextThxxId(const DatabaseSettings &s)
    {
        QSqlDatabase db = open(u"b"_s, s);
        EXPECT_TRUE(Db::exec(db, u"insert into thxx(AJBH) values(?)"_s, {u"new"_s}));
        const qlonglong id = Db::scalar(db, u"select id from thxx where AJBH=?"_s, {u"new"_s}).toLongLong();
        db = QSqlDatabase();
        Db::closeConnection(u"b"_s);
        return id;
    }
};

TEST_F(DatabaseCopyTest, AllRowsArriveWithTheirIdsAndATargetWithDataIsRefused)
{
    const DatabaseSettings source = makeSource();
    const DatabaseSettings target = file(path(u"target/local.db"_s));
    QList<DatabaseCopy::Progress> seen;
    const DatabaseCopy::Result r =
        DatabaseCopy::copy(source, target, u"907318"_s, [&](const DatabaseCopy::Progress &p) { seen << p; });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().rowsDone, seen.last().rowsTotal);
    EXPECT_EQ(seen.last().rowsTotal, 2 + 2 + 1 + 1 + 1 + 1 + 1); // sysuser, thxx, thxx_ls, thxx_jym, RYXX, WSBG, sysLog
    EXPECT_TRUE(contents(target).join(u'\n').contains(u"czlx=删除"_s));        // the kept version came along
    EXPECT_TRUE(contents(target).join(u'\n').contains(u"jym=ABCDEFGHJKMN"_s)); // and the issued code
    for (const DatabaseCopy::TableCount &c : r.counts)
        EXPECT_EQ(c.source, c.target) << c.table.toStdString();
    const QStringList copied = contents(target);
    EXPECT_EQ(copied, contents(source));
    EXPECT_TRUE(copied.join(u'\n').contains(QString::fromLatin1(kBlob.toHex())));
    EXPECT_EQ(nextThxxId(target), 4);

    // Copying again into the filled target changes nothing.
    const DatabaseCopy::Result again = DatabaseCopy::copy(source, target, u"907318"_s);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.error.contains(u"holds data"_s)) << again.error.toStdString();
    EXPECT_EQ(contents(target).size(), copied.size() + 1);
}

TEST_F(DatabaseCopyTest, CommandLineCopiesToTheServerAndBackWithAProgressBar)
{
    if (!testingOnServer())
        GTEST_SKIP() << "needs a PostgreSQL server (QINDRAL_TEST_PG_URL)";
    const DatabaseSettings source = makeSource();
    // The test case's own (empty) server database.
    const DatabaseSettings server = sessionDatabaseSettings(*m_session);
    QUrl url;
    url.setScheme(u"postgresql"_s);
    url.setUserName(server.user);
    url.setPath(u"/"_s + server.name);
    QUrlQuery query;
    query.addQueryItem(u"host"_s, server.host);
    query.addQueryItem(u"port"_s, QString::number(server.port));
    url.setQuery(query);
    const QString serverAddress = url.toString();
    const QString back = path(u"back/local.db"_s);

    const QString cli = QDir(QStringLiteral(QINDRAL_BIN_DIR)).filePath(u"qindral-cli"_s);
    for (const auto &[from, to] : {std::pair<QString, QString>{u"sqlite:"_s + source.path, serverAddress},
                                   std::pair<QString, QString>{serverAddress, u"sqlite:"_s + back}}) {
        QProcess p;
        p.start(cli, {u"db-copy"_s, u"--from"_s, from, u"--to"_s, to});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        ASSERT_EQ(p.exitCode(), 0) << err.toStdString();
        EXPECT_TRUE(err.contains(u"[##############################] 100%"_s)) << err.toStdString();
        EXPECT_TRUE(out.contains(u"thxx 2 2\n"_s)) << out.toStdString();
        EXPECT_TRUE(out.contains(u"counts checked"_s)) << out.toStdString();
    }
    EXPECT_EQ(contents(file(back)), contents(source));
    {
        // The copy leaves the planner statistics (a table never analysed counts
        // -1 rows) and the server's own search indexes.
        QSqlDatabase db = open(u"b"_s, server);
        EXPECT_EQ(Db::scalar(db, u"select reltuples from pg_class where relname='thxx'"_s).toInt(), 2);
        EXPECT_EQ(Db::scalar(db, u"select count(*) from pg_indexes where indexname='ix_thxx_ajmc_trgm'"_s).toInt(), 1);
        db = QSqlDatabase();
        Db::closeConnection(u"b"_s);
    }
    // The server's ids go on after the copied ones.
    EXPECT_EQ(nextThxxId(server), 4);

    // A second copy into the filled server database is refused.
    QProcess p;
    p.start(cli, {u"db-copy"_s, u"--from"_s, u"sqlite:"_s + source.path, u"--to"_s, serverAddress});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(u"holds data"_s));
}

} // namespace
