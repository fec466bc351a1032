#include "testhome.h"
#include "testserver.h"

#include "core/cipher.h"
#include "core/database.h"
#include "core/passwordhash.h"
#include "core/schema.h"
#include "core/sqldialect.h"
#include "core/utilities.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QStringList out;
    for (const QString &name : Db::columnNames(db, table))
        out << name.toUpper();
    return out;
}

class SchemaTest : public TestHome
{
protected:
    QSqlDatabase openRaw(const QString &relative)
    {
        QString error;
        EXPECT_TRUE(Db::openConnection(u"raw"_s, path(relative), &error, true)) << error.toStdString();
        return QSqlDatabase::database(u"raw"_s, false);
    }
    void TearDown() override
    {
        Db::closeConnection(u"raw"_s);
        TestHome::TearDown();
    }
};

} // namespace

TEST_F(SchemaTest, NewInstallationHasWholeSchemaAndAdministrator)
{
    QString error;
    ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << error.toStdString();
    QSqlDatabase db = m_session->database();
    ASSERT_TRUE(db.isOpen());

    const QStringList thxx = columnsOf(db, u"thxx"_s);
    for (const QString &c : {u"THDX_GZDW"_s, u"THR1"_s, u"THDX_RDSJ"_s, u"THDX_GZLL"_s, u"CUSERNO"_s, u"THNR"_s,
                             u"SFJM"_s, u"THDX_CSRQ"_s, u"JLR_ZW"_s})
        EXPECT_TRUE(thxx.contains(c)) << c.toStdString();
    EXPECT_EQ(columnsOf(db, u"THXX_LYLX"_s),
              (QStringList{u"ID"_s, u"AJBH"_s, u"AJMC"_s, u"KSSJ"_s, u"JSSJ"_s, u"LXWJ"_s, u"YHBH"_s}));
    EXPECT_EQ(columnsOf(db, u"sysLoginFail"_s), (QStringList{u"ID"_s, u"YHBH"_s, u"DLRQ"_s, u"DLIP"_s}));
    EXPECT_EQ(columnsOf(db, u"thxx_jym"_s), (QStringList{u"ID"_s, u"JYM"_s, u"THXX_ID"_s, u"AJBH"_s, u"BBH"_s, u"YM"_s,
                                                         u"YMNR"_s, u"QFSJ"_s, u"QFYH"_s}));
    if (!testingOnServer()) {
        EXPECT_EQ(Db::scalar(db, u"pragma journal_mode"_s).toString(), u"wal"_s);
    }

    QSqlQuery q(db);
    ASSERT_TRUE(Db::run(q, u"select YHMM, SFYX from sysuser where YHBH=?"_s, {u"admin"_s}));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toString().startsWith(u"pbkdf2-sha256$"_s));
    EXPECT_TRUE(verifyPassword(u"907318"_s, q.value(0).toString()));
    EXPECT_EQ(q.value(1).toInt(), 1);

    // The schema level is recorded; the session follows it.
    EXPECT_EQ(readIni(path(u"sys/dwsz.ini"_s), u"UnitInfo"_s, u"ver"_s), m_session->softVersion);
    EXPECT_EQ(m_session->unit.schemaVersion, m_session->softVersion);
}

TEST_F(SchemaTest, InitialPasswordComesFromTheSetting)
{
    ASSERT_TRUE(writeIni(m_session->paths.localParamsFile, u"Security"_s, u"InitialPassword"_s, u"k3y-Abc"_s));
    ASSERT_TRUE(startSessionDatabase(*m_session));
    const QString stored =
        Db::scalar(m_session->database(), u"select YHMM from sysuser where YHBH='admin'"_s).toString();
    EXPECT_TRUE(verifyPassword(u"k3y-Abc"_s, stored));
    EXPECT_FALSE(verifyPassword(u"907318"_s, stored));
}

TEST_F(SchemaTest, OldTranscriptTableGainsLaterColumnsAndTables)
{
    QSqlDatabase db = openRaw(u"data/old.db"_s);
    // The shipped table of older installations: the query's columns were there from the start.
    ASSERT_TRUE(Db::exec(db, u"create table thxx(id integer primary key autoincrement, AJBH varchar(255), "
                             "ajmc varchar(255), thr varchar(255), jlr varchar(255), thdx_xm varchar(255), "
                             "thdx_xb varchar(255), thkssj datetime, thjssj datetime, thlb varchar(255), "
                             "thdx_csrq time, thnr text, sfjm integer, cuserno varchar(255))"_s));
    ASSERT_TRUE(Db::exec(db, u"create table sysLog(YHBH varchar(255), dlrq datetime, yHMC varchar(255), "
                             "DLIP varchar(255))"_s));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Db::exec(db, u"insert into thxx(AJBH, ajmc, thdx_csrq) values(?, ?, ?)"_s,
                             {u"110101202001010%1"_s.arg(i), u"笔录"_s, u"1970-05-06 00:00:00"_s}));

    const Schema::UpgradeReport report = upgradeSchema(db, path(u"sys/dwsz.ini"_s), u"v2"_s);
    EXPECT_EQ(report.stepsRun, int(Schema::upgradeSteps().size()));
    // Only the long-text check fails: the column is added by the step after it.
    EXPECT_EQ(report.failedSteps, QList<int>{17});
    EXPECT_EQ(readIni(path(u"sys/dwsz.ini"_s), u"UnitInfo"_s, u"ver"_s), u"v2"_s);

    // Every added text column holds one blank in the old rows, the dates NULL.
    QSqlQuery q(db);
    ASSERT_TRUE(Db::run(q, u"select THDX_GZDW, THDX_ZJ, THR_ZJHM, JLR_ZJHM, THR_DWZW, JLR_DWZW, THR1, THR1_ZJHM, "
                           "THR1_DW, THR1_ZW, THR_ZW, JLR_ZW, THDX_RDDB, THDX_GZLL, THDX_RDSJ, THDX_GZSJ, thdx_csrq "
                           "from thxx"_s));
    int rows = 0;
    while (q.next()) {
        ++rows;
        for (int c = 0; c < 14; ++c)
            EXPECT_EQ(q.value(c).toString(), u" "_s) << c;
        EXPECT_TRUE(q.value(14).isNull());
        EXPECT_TRUE(q.value(15).isNull());
        EXPECT_EQ(q.value(16).toString(), u"1970-05-06 00:00:00"_s);
    }
    EXPECT_EQ(rows, 3);

    EXPECT_EQ(
        columnsOf(db, u"RYXX"_s),
        (QStringList{u"ID"_s,        u"RYBH"_s,      u"THDX_XM"_s,   u"THDX_CYM"_s,  u"THDX_XB"_s,   u"THDX_XL"_s,
                     u"THDX_CSRQ"_s, u"THDX_NL"_s,   u"THDX_MZ"_s,   u"THDX_ZZMM"_s, u"THDX_JG"_s,   u"THDX_GJ"_s,
                     u"THDX_SFZM"_s, u"THDX_ZW"_s,   u"THDX_JTZZ"_s, u"THDX_LXFS"_s, u"THDX_GZDW"_s, u"THDX_ZJ"_s,
                     u"THDX_RDDB"_s, u"THDX_HYZK"_s, u"THDX_JKZK"_s, u"THDX_RDSJ"_s, u"THDX_GZSJ"_s, u"THDX_GZLL"_s,
                     u"THDX_JTCY"_s, u"CJSJ"_s,      u"GXSJ"_s}));
    EXPECT_EQ(columnsOf(db, u"WSBG"_s), (QStringList{u"ID"_s, u"XH"_s, u"RYBH"_s, u"WJM"_s, u"WH"_s, u"WJNR"_s, u"BZ"_s,
                                                     u"YHBH"_s, u"CJSJ"_s, u"GXSJ"_s}));
    EXPECT_EQ(columnsOf(db, u"sysLoginFail"_s), (QStringList{u"ID"_s, u"YHBH"_s, u"DLRQ"_s, u"DLIP"_s}));
    // The creation time is filled by the engine in the stored form.
    ASSERT_TRUE(Db::exec(db, u"insert into RYXX(RYBH) values(?)"_s, {u"110101000001"_s}));
    const QDateTime created = Db::fromDbDateTime(Db::scalar(db, u"select CJSJ from RYXX"_s));
    EXPECT_TRUE(created.isValid());

    const QStringList indexes = [&] {
        QStringList out;
        QSqlQuery ix(db);
        EXPECT_TRUE(
            Db::run(ix, u"select name from sqlite_master where type='index' and name like 'ix\\_%' escape '\\'"_s));
        while (ix.next())
            out << ix.value(0).toString();
        return out;
    }();
    EXPECT_TRUE(indexes.contains(u"ix_thxx_cuserno_id_ajbh"_s));
    EXPECT_TRUE(indexes.contains(u"ix_thxx_cuserno_thlb_id"_s));
    EXPECT_TRUE(indexes.contains(u"ix_thxx_cuserno_id_filter"_s));
    EXPECT_TRUE(indexes.contains(u"ix_ryxx_sfzm"_s));
    EXPECT_TRUE(indexes.contains(u"ix_lylx_ajbh"_s));
}

TEST_F(SchemaTest, UpToDateDatabaseKeepsItsRowsAndEveryAddStepIsIgnored)
{
    ASSERT_TRUE(startSessionDatabase(*m_session));
    QSqlDatabase db = m_session->database();
    ASSERT_TRUE(Db::exec(db, u"insert into thxx(AJBH, THDX_GZDW, THDX_RDSJ) values(?, ?, ?)"_s,
                         {u"X1"_s, u"某单位"_s, Db::toDbDate(QDate(2001, 7, 1))}));

    const Schema::UpgradeReport report = upgradeSchema(db, path(u"sys/dwsz.ini"_s), u"v3"_s);
    // The two column checks and the index steps succeed; every add and create fails.
    QList<int> expectedFailures;
    for (int step = 2; step <= 21; ++step)
        if (step != 17)
            expectedFailures << step;
    const int steps = int(Schema::upgradeSteps().size());
    // The check-value column, the history table and the table of check codes
    // are there too; their indexes are made "if not exists".
    expectedFailures << steps - 4 << steps - 3 << steps - 1;
    EXPECT_EQ(report.failedSteps, expectedFailures);
    EXPECT_EQ(Db::scalar(db, u"select THDX_GZDW from thxx where AJBH='X1'"_s).toString(), u"某单位"_s);
    EXPECT_EQ(Db::fromDbDateTime(Db::scalar(db, u"select THDX_RDSJ from thxx"_s)).date(), QDate(2001, 7, 1));
    EXPECT_EQ(readIni(path(u"sys/dwsz.ini"_s), u"UnitInfo"_s, u"ver"_s), u"v3"_s);
}

// The query's covering indexes come with an upgrade, and a database already
// at the program's version that lacks them (made before they existed) gains
// them when it is opened.
TEST_F(SchemaTest, DatabaseWithoutTheQueryIndexesGainsThemOnUpgradeAndAtOpen)
{
    ASSERT_TRUE(startSessionDatabase(*m_session));
    QSqlDatabase db = m_session->database();
    const QStringList added = {u"ix_thxx_cuserno_thlb_id"_s, u"ix_thxx_cuserno_id_filter"_s};
    const QString lookup = Db::engineOf(db) == DatabaseEngine::PostgreSQL
                               ? u"select count(*) from pg_indexes where indexname=lower(?)"_s
                               : u"select count(*) from sqlite_master where type='index' and name=?"_s;
    auto present = [&] {
        QStringList out;
        for (const QString &name : added)
            if (Db::scalar(db, lookup, {name}).toInt())
                out << name;
        return out;
    };
    auto dropAll = [&] {
        for (const QString &name : added)
            ASSERT_TRUE(Db::exec(db, u"drop index "_s + name));
        ASSERT_TRUE(present().isEmpty());
    };
    EXPECT_EQ(present(), added);
    dropAll();
    upgradeSchema(db, path(u"sys/dwsz.ini"_s), u"v5"_s);
    EXPECT_EQ(present(), added);

    dropAll();
    ASSERT_EQ(m_session->unit.schemaVersion, m_session->softVersion);
    ASSERT_TRUE(startSessionDatabase(*m_session));
    db = m_session->database();
    EXPECT_EQ(present(), added);
}

TEST_F(SchemaTest, FailingStepIsSkippedAndLaterStepsStillRun)
{
    // No thxx at all: every thxx step fails, the new tables are still created.
    QSqlDatabase db = openRaw(u"data/empty.db"_s);
    const Schema::UpgradeReport report = upgradeSchema(db, path(u"sys/dwsz.ini"_s), u"v4"_s);
    for (int step = 1; step <= 18; ++step)
        EXPECT_TRUE(report.failedSteps.contains(step)) << step;
    EXPECT_FALSE(report.failedSteps.contains(19));
    EXPECT_FALSE(columnsOf(db, u"RYXX"_s).isEmpty());
    EXPECT_FALSE(columnsOf(db, u"THXX_LYLX"_s).isEmpty());
    EXPECT_FALSE(columnsOf(db, u"thxx_ls"_s).isEmpty());
    EXPECT_FALSE(columnsOf(db, u"thxx_jym"_s).isEmpty());
}

TEST_F(SchemaTest, HistoryKeepsEveryColumnOfTheTranscripts)
{
    // A transcript's kept version holds each of its columns, so that a copy
    // of the row by name loses nothing.
    ASSERT_TRUE(startSessionDatabase(*m_session));
    QSqlDatabase db = m_session->database();
    QStringList history = columnsOf(db, u"thxx_ls"_s);
    for (QString &c : history)
        c = c.toLower();
    for (const QString &c : columnsOf(db, u"thxx"_s))
        EXPECT_TRUE(history.contains(c.toLower())) << c.toStdString();
    for (const char *c : {"thxx_id", "bbh", "xgsj", "xgyh", "xgzd", "czlx"})
        EXPECT_TRUE(history.contains(QString::fromLatin1(c))) << c;
}

TEST_F(SchemaTest, TransactionRollsBackUnlessCommitted)
{
    ASSERT_TRUE(startSessionDatabase(*m_session));
    QSqlDatabase db = m_session->database();
    {
        Transaction tx(db);
        ASSERT_TRUE(tx.isActive());
        ASSERT_TRUE(Db::exec(db, u"insert into sysLog(YHBH) values(?)"_s, {u"a"_s}));
    }
    EXPECT_EQ(Db::scalar(db, u"select count(*) from sysLog"_s).toInt(), 0);
    {
        Transaction tx(db);
        ASSERT_TRUE(Db::exec(db, u"insert into sysLog(YHBH) values(?)"_s, {u"b"_s}));
        QString error;
        ASSERT_TRUE(tx.commit(&error)) << error.toStdString();
        EXPECT_FALSE(tx.isActive());
    }
    EXPECT_EQ(Db::scalar(db, u"select YHBH from sysLog"_s).toString(), u"b"_s);

    // After a checkpoint the database file alone holds the committed row.
    if (testingOnServer())
        return;
    QString error;
    ASSERT_TRUE(Db::checkpoint(db, &error)) << error.toStdString();
    const QString copy = path(u"data/copy.db"_s);
    ASSERT_TRUE(QFile::copy(m_session->paths.databaseFile(), copy));
    ASSERT_TRUE(Db::openConnection(u"raw"_s, copy, &error)) << error.toStdString();
    EXPECT_EQ(Db::scalar(QSqlDatabase::database(u"raw"_s, false), u"select YHBH from sysLog"_s).toString(), u"b"_s);
}

TEST_F(SchemaTest, OpeningRefusesMissingForeignAndLockedFiles)
{
    SQLITE_ONLY();
    QString error;
    // Missing: not created by the login's open.
    EXPECT_FALSE(openSharedConnection(*m_session, &error));
    EXPECT_FALSE(QFile::exists(m_session->paths.databaseFile()));
    EXPECT_TRUE(m_session->connection.connectionString.isEmpty());

    // Not a database.
    QFile f(m_session->paths.databaseFile());
    ASSERT_TRUE(QDir().mkpath(path(u"data"_s)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_FALSE(openSharedConnection(*m_session, &error));
    EXPECT_FALSE(m_session->database().isValid());

    // Locked by another connection.
    ASSERT_TRUE(QFile::remove(m_session->paths.databaseFile()));
    ASSERT_TRUE(createDatabaseFile(m_session->paths.databaseFile(), u"907318"_s, &error)) << error.toStdString();
    ASSERT_TRUE(Db::openConnection(u"raw"_s, m_session->paths.databaseFile(), &error));
    QSqlDatabase other = QSqlDatabase::database(u"raw"_s, false);
    ASSERT_TRUE(Db::exec(other, u"begin exclusive"_s));
    EXPECT_FALSE(openSharedConnection(*m_session, &error));
    ASSERT_TRUE(Db::exec(other, u"rollback"_s));
    EXPECT_TRUE(openSharedConnection(*m_session, &error)) << error.toStdString();
}

TEST(PasswordHash, HashesAreSaltedAndCheckedExactly)
{
    const QString a = hashPassword(u"Secret 1"_s);
    const QString b = hashPassword(u"Secret 1"_s);
    EXPECT_NE(a, b);
    EXPECT_TRUE(isPasswordHash(a));
    EXPECT_FALSE(a.contains(u"Secret"_s));

    struct Case
    {
        QString typed;
        bool accepted;
    };
    for (const Case &c : {Case{u"Secret 1"_s, true}, Case{u" Secret 1  "_s, true}, Case{u"secret 1"_s, false},
                          Case{u"Secret1"_s, false}, Case{QString(), false}}) {
        bool rehash = true;
        EXPECT_EQ(verifyPassword(c.typed, a, &rehash), c.accepted) << c.typed.toStdString();
        EXPECT_FALSE(rehash);
    }
    // A damaged hash is refused outright.
    EXPECT_FALSE(verifyPassword(u"Secret 1"_s, a.left(a.size() - 2)));
}

TEST(PasswordHash, OlderFormsAreAcceptedAndAskForRehash)
{
    bool rehash = false;
    const QString enciphered = encryptText(u"907318"_s, cipherKeys().programKey);
    EXPECT_TRUE(verifyPassword(u"907318 "_s, enciphered, &rehash));
    EXPECT_TRUE(rehash);
    EXPECT_FALSE(verifyPassword(u"907319"_s, enciphered, &rehash));

    const QString weak = hashPasswordWith(u"pw"_s, 1000, QByteArray("0123456789abcdef"));
    EXPECT_TRUE(verifyPassword(u"pw"_s, weak, &rehash));
    EXPECT_TRUE(rehash);
}
