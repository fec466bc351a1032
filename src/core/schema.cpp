#include "core/schema.h"

#include "core/database.h"
#include "core/sqldialect.h"
#include "core/unitinfokeys.h"
#include "core/utilities.h"

using namespace Qt::StringLiterals;

namespace {

// SQLite's forms of the column kinds the schema uses. Keeping them in one place
// lets another engine be added later by changing these only.
const QString kKey = u"integer primary key autoincrement"_s;
const QString kNow = u"(datetime('now','localtime'))"_s; // the stored form "yyyy-MM-dd HH:mm:ss"

// Every column of thxx after its key, as a current installation has them.
// The history table thxx_ls keeps the same columns: a column added to thxx
// later is added to both, each by an upgrade step of its own.
QString thxxColumns()
{
    return u"AJBH varchar(255),ajmc varchar(255),thlx varchar(255),rylx varchar(255),thcs varchar(255),"
           "thkssj datetime,thjssj datetime,thdd varchar(255),"
           "thr varchar(255),thr1 varchar(255),jlr varchar(255),"
           "thr_zjhm varchar(255),thr1_zjhm varchar(255),jlr_zjhm varchar(255),"
           "thr_dwzw varchar(255),thr1_dw varchar(255),jlr_dwzw varchar(255),"
           "thr_zw varchar(255),thr1_zw varchar(255),jlr_zw varchar(255),"
           "thdx_xm varchar(255),thdx_cym varchar(255),thdx_xb varchar(255),thdx_xl varchar(255),"
           "thdx_csrq datetime,thdx_nl varchar(255),thdx_mz varchar(255),thdx_zzmm varchar(255),"
           "thdx_jg varchar(255),thdx_gj varchar(255),thdx_sfzm varchar(255),thdx_zw varchar(255),"
           "thdx_zj varchar(255),thdx_gzdw varchar(255),thdx_jtzz varchar(255),thdx_lxfs varchar(255),"
           "thdx_rddb varchar(255),thdx_rdsj datetime,thdx_gzsj datetime,thdx_gzll text,thdx_jtcy text,"
           "thlb varchar(255),thnr text,sfjm integer default 0,cuserno varchar(255),jmyz varchar(255)"_s;
}

QString thxxTable()
{
    // The upgrade adds the later columns to an older table.
    return u"create table thxx(id "_s + kKey + u","_s + thxxColumns() + u")"_s;
}

// One row per kept version of a transcript: the row of thxx as it was before
// a save changed it (or before it was deleted), with the save that ended it.
QStringList historyStatements(bool ifMissing = false)
{
    return {
        u"create table "_s + (ifMissing ? u"if not exists "_s : QString()) + u"thxx_ls(id "_s + kKey +
            u",thxx_id integer not null,bbh integer not null,xgsj datetime,xgyh varchar(255),xgzd text,"
            "czlx varchar(255),"_s +
            thxxColumns() + u")"_s,
        // Lists a transcript's versions; two saves never keep the same version.
        u"create unique index if not exists ix_thxx_ls_thxx_id_bbh on thxx_ls(thxx_id,bbh)"_s,
    };
}

// One row per check code issued for a printed page: the page as coded (its
// transcript, version, number and text), when and by whom it was printed.
QStringList checkCodeStatements(bool ifMissing = false)
{
    return {
        u"create table "_s + (ifMissing ? u"if not exists "_s : QString()) + u"thxx_jym(id "_s + kKey +
            u",jym varchar(255) not null,thxx_id integer not null,AJBH varchar(255),bbh integer not null,"
            "ym integer not null,ymnr text,qfsj datetime,qfyh varchar(255))"_s,
        // A code is issued once, however often its page is printed.
        u"create unique index if not exists ix_thxx_jym_jym on thxx_jym(jym)"_s,
    };
}

QString sysuserTable()
{
    // User numbers compare without regard to letter case, as the user numbers
    // of older installations did.
    return u"create table sysuser(YHBH varchar(255) collate nocase not null unique,YHMC varchar(255),"
           "YHMM varchar(255),BZ varchar(255),SFYX integer default 1,BMBH varchar(255))"_s;
}

QString sysLogTable()
{
    return u"create table sysLog(id "_s + kKey +
           u",YHBH varchar(255),dlrq datetime,yHMC varchar(255),DLIP varchar(255))"_s;
}

// One row per failed login attempt (unknown user number or wrong password).
QString loginFailureTable(bool ifMissing = false)
{
    return u"create table "_s + (ifMissing ? u"if not exists "_s : QString()) + u"sysLoginFail(id "_s + kKey +
           u",YHBH varchar(255),dlrq datetime,DLIP varchar(255))"_s;
}

QString ryxxTable()
{
    return u"create table RYXX(id "_s + kKey +
           u",RYBH varchar(255),THDX_XM varchar(255),THDX_CYM VARCHAR(255),THDX_XB VARCHAR(255),"
           "THDX_XL VARCHAR(255),THDX_CSRQ Datetime,THDX_NL VARCHAR(255),THDX_MZ VARCHAR(255),"
           "THDX_ZZMM VARCHAR(255),THDX_JG VARCHAR(255),THDX_GJ varchar(255),THDX_SFZM varchar(255),"
           "THDX_ZW varchar(255),THDX_JTZZ varchar(255),THDX_LXFS varchar(255),THDX_GZDW varchar(255),"
           "THDX_ZJ varchar(255),THDX_RDDB varchar(255),THDX_HYZK varchar(255),THDX_JKZK varchar(255),"
           "THDX_RDSJ Datetime,THDX_GZSJ Datetime,THDX_GZLL varchar(255),THDX_JTCY varchar(255),"
           "CJSJ Datetime default "_s +
           kNow + u",GXSJ DateTime)"_s;
}

QString wsbgTable()
{
    return u"create table WSBG(id "_s + kKey +
           u",XH varchar(255),RYBH varchar(255),WJM VARCHAR(255),WH VARCHAR(255),WJNR blob,"
           "BZ varchar(255),YHBH varchar(255),CJSJ Datetime default "_s +
           kNow + u",GXSJ DateTime)"_s;
}

QString lylxTable()
{
    return u"create table THXX_LYLX(id "_s + kKey +
           u",AJBH varchar(255),AJMC varchar(255),KSSJ Datetime,JSSJ Datetime,LXWJ VARCHAR(255),"
           "YHBH varchar(255))"_s;
}

QStringList indexStatements()
{
    return {
        // Covers the query's user filter, its number check and its paging by id.
        u"create index if not exists ix_thxx_cuserno_id_ajbh on thxx(cuserno,id,AJBH)"_s,
        u"create index if not exists ix_thxx_ajbh on thxx(AJBH)"_s,
        u"create index if not exists ix_ryxx_rybh on RYXX(RYBH)"_s,
        u"create index if not exists ix_ryxx_sfzm on RYXX(THDX_SFZM)"_s,
        u"create index if not exists ix_wsbg_xh on WSBG(XH)"_s,
        u"create index if not exists ix_wsbg_rybh on WSBG(RYBH)"_s,
        u"create index if not exists ix_lylx_ajbh on THXX_LYLX(AJBH)"_s,
        u"create index if not exists ix_syslog_yhbh on sysLog(YHBH)"_s,
        u"create index if not exists ix_sysloginfail_yhbh on sysLoginFail(YHBH)"_s,
        // Cover every condition of the transcript query, so that its count and the
        // key of a page deep in the result read the index alone: one led by the
        // user and the category (an equality), one by the user and the id.
        u"create index if not exists ix_thxx_cuserno_thlb_id on thxx(cuserno,thlb,id,AJBH,THDX_XB,THKSSJ,THJSSJ,"
        "AJMC,THDX_XM)"_s,
        u"create index if not exists ix_thxx_cuserno_id_filter on thxx(cuserno,id,AJBH,thlb,THDX_XB,THKSSJ,THJSSJ,"
        "AJMC,THDX_XM)"_s,
    };
}

// A text column added to an older thxx, filled with one blank in every row.
Schema::UpgradeStep addText(const QString &column)
{
    return {{u"alter table thxx add "_s + column + u" varchar(255)"_s, u"update thxx set "_s + column + u"=' '"_s}};
}

Schema::UpgradeStep addDate(const QString &column)
{
    return {{u"alter table thxx add "_s + column + u" date"_s, u"update thxx set "_s + column + u"=null"_s}};
}

} // namespace

namespace Schema {

QStringList creationStatements()
{
    QStringList all{thxxTable(), sysuserTable(), sysLogTable(), loginFailureTable(),
                    ryxxTable(), wsbgTable(),    lylxTable()};
    all += indexStatements();
    all += historyStatements();
    all += checkCodeStatements();
    return all;
}

QString loginFailureTableIfMissing()
{
    return loginFailureTable(true);
}

QList<UpgradeStep> upgradeSteps()
{
    QList<UpgradeStep> steps;
    // SQLite keeps a value of any kind in any column and the declared types
    // "time"/"datetime" and "varchar"/"text" give the same column affinity, so
    // the two type changes of older databases become checks that the column is
    // there (they fail, and are skipped, exactly when the column is missing).
    steps.append({{u"select thdx_csrq from thxx where 1=0"_s}});
    for (const QString &c :
         {u"THDX_GZDW"_s, u"THDX_ZJ"_s, u"THR_ZJHM"_s, u"JLR_ZJHM"_s, u"THR_DWZW"_s, u"JLR_DWZW"_s, u"THR1"_s,
          u"THR1_ZJHM"_s, u"THR1_DW"_s, u"THR1_ZW"_s, u"THR_ZW"_s, u"JLR_ZW"_s, u"THDX_RDDB"_s})
        steps.append(addText(c));
    steps.append(addDate(u"THDX_RDSJ"_s));
    steps.append(addDate(u"THDX_GZSJ"_s));
    steps.append({{u"select THDX_GZLL from thxx where 1=0"_s}});
    steps.append({{u"alter table thxx add column THDX_GZLL text"_s, u"update thxx set THDX_GZLL=' '"_s}});
    steps.append({{ryxxTable()}});
    steps.append({{wsbgTable()}});
    steps.append({{lylxTable()}});
    steps.append({{loginFailureTable(true)}});
    for (const QString &ix : indexStatements())
        steps.append({{ix}});
    // The check value of an enciphered body (a salted hash of its password), by
    // which a wrong password is refused before anything is stored.
    steps.append({{u"alter table thxx add jmyz varchar(255)"_s}});
    // The kept versions of every transcript.
    for (const QString &sql : historyStatements())
        steps.append({{sql}});
    // The check codes issued for printed pages.
    for (const QString &sql : checkCodeStatements())
        steps.append({{sql}});
    return steps;
}

} // namespace Schema

void ensureIndexes(const QSqlDatabase &db)
{
    // Each statement is "create index if not exists"; one that fails (an old
    // table without the column) is left to the upgrade, one of the engine's own
    // (an extension the user may not create) leaves that search slower.
    for (const QString &sql : indexStatements() + Db::engineIndexStatements(Db::engineOf(db)))
        Db::exec(db, sql);
    // A database whose schema level is already the program's but which has
    // no history yet (one copied in from an older installation) gets it here:
    // a save that changes a transcript cannot do without it.
    for (const QString &sql : historyStatements(true) + checkCodeStatements(true))
        Db::exec(db, Db::schemaStatement(Db::engineOf(db), sql));
}

Schema::UpgradeReport upgradeSchema(const QSqlDatabase &db, const QString &unitInfoFile, const QString &softVersion)
{
    Schema::UpgradeReport report;
    const QList<Schema::UpgradeStep> steps = Schema::upgradeSteps();
    const DatabaseEngine engine = Db::engineOf(db);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // One transaction per step: a step is either done whole or not at all,
        // also when the program is ended in the middle of it.
        bool ok = false;
        {
            Transaction tx(db);
            ok = tx.isActive();
            for (const QString &sql : steps[i].statements) {
                if (!ok)
                    break;
                ok = Db::exec(db, Db::schemaStatement(engine, sql));
            }
            ok = ok && tx.commit();
        }
        ++report.stepsRun;
        if (!ok)
            report.failedSteps.append(int(i + 1));
        writeIni(unitInfoFile, UnitInfoKeys::section, UnitInfoKeys::schemaVersion, softVersion);
    }
    // Outside the steps: they may fail without the upgrade failing.
    for (const QString &sql : Db::engineIndexStatements(engine))
        Db::exec(db, sql);
    return report;
}
