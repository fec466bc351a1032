#include "subjects/persons.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/sqldialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kHighestCounter = 999999;

QString text(const QSqlRecord &r, const QString &column)
{
    return r.value(column).toString();
}

QDate date(const QSqlRecord &r, const QString &column)
{
    return Db::fromDbDateTime(r.value(column)).date();
}

// The particulars in the column order of the insert and update statements.
QVariantList particulars(const PersonRecord &p)
{
    return {p.xm,
            p.cym,
            p.xb,
            p.xl,
            Db::toDbDate(p.csrq),
            p.nl,
            p.mz,
            p.zzmm,
            p.jg,
            p.gj,
            p.sfzm,
            p.zw,
            p.jtzz,
            p.lxfs,
            p.gzdw,
            p.zj,
            p.rddb,
            Db::toDbDate(p.rdsj),
            Db::toDbDate(p.gzsj),
            p.gzll,
            p.jtcy};
}

bool selectPersons(const QSqlDatabase &db, const QString &sql, const QVariantList &params, QList<PersonRecord> *out,
                   QString *error)
{
    QSqlQuery q(db);
    if (!Db::run(q, sql, params, error))
        return false;
    out->clear();
    while (q.next())
        out->append(PersonRecord::fromRecord(q.record()));
    return true;
}

bool findOne(const QSqlDatabase &db, const QString &sql, const QString &value, PersonRecord *out, bool *found,
             QString *error)
{
    QList<PersonRecord> rows;
    if (!selectPersons(db, sql, {value}, &rows, error))
        return false;
    if (found)
        *found = !rows.isEmpty();
    if (!rows.isEmpty() && out)
        *out = rows.first();
    return true;
}

} // namespace

PersonRecord PersonRecord::fromRecord(const QSqlRecord &r)
{
    PersonRecord p;
    p.id = r.value(u"id"_s).toInt();
    p.rybh = text(r, u"RYBH"_s).trimmed();
    p.xm = text(r, u"THDX_XM"_s);
    p.cym = text(r, u"THDX_CYM"_s);
    p.xb = text(r, u"THDX_XB"_s);
    p.xl = text(r, u"THDX_XL"_s);
    p.csrq = date(r, u"THDX_CSRQ"_s);
    p.nl = text(r, u"THDX_NL"_s);
    p.mz = text(r, u"THDX_MZ"_s);
    p.zzmm = text(r, u"THDX_ZZMM"_s);
    p.jg = text(r, u"THDX_JG"_s);
    p.gj = text(r, u"THDX_GJ"_s);
    p.sfzm = text(r, u"THDX_SFZM"_s);
    p.zw = text(r, u"THDX_ZW"_s);
    p.jtzz = text(r, u"THDX_JTZZ"_s);
    p.lxfs = text(r, u"THDX_LXFS"_s);
    p.gzdw = text(r, u"THDX_GZDW"_s);
    p.zj = text(r, u"THDX_ZJ"_s);
    p.rddb = text(r, u"THDX_RDDB"_s);
    p.rdsj = date(r, u"THDX_RDSJ"_s);
    p.gzsj = date(r, u"THDX_GZSJ"_s);
    p.gzll = text(r, u"THDX_GZLL"_s);
    p.jtcy = text(r, u"THDX_JTCY"_s);
    return p;
}

QString nextPersonNumber(const QString &adminNo, const QStringList &existingNumbers, QString *error)
{
    qint64 highest = 0;
    for (const QString &raw : existingNumbers) {
        const QString number = raw.trimmed();
        if (!number.startsWith(adminNo))
            continue;
        const QString counter = number.mid(adminNo.size());
        if (counter.isEmpty() || counter.size() > kPersonCounterDigits)
            continue;
        bool digits = true;
        for (const QChar c : counter)
            digits = digits && c >= u'0' && c <= u'9';
        if (digits)
            highest = std::max(highest, counter.toLongLong());
    }
    if (highest >= kHighestCounter) {
        if (error)
            *error = u"人员编号已用完：编号前缀“"_s + adminNo + u"”下的顺序号已到999999，不能再增加人员。"_s;
        return {};
    }
    return adminNo + QString::number(highest + 1).rightJustified(kPersonCounterDigits, u'0');
}

QString allocatePersonNumber(const QSqlDatabase &db, const QString &adminNo, QString *error)
{
    QSqlQuery q(db);
    if (!Db::run(q, u"select RYBH from RYXX where RYBH like ? escape '\\'"_s,
                 {QString(Db::likeEscaped(adminNo) + u'%')}, error))
        return {};
    QStringList numbers;
    while (q.next())
        numbers.append(q.value(0).toString());
    return nextPersonNumber(adminNo, numbers, error);
}

bool findPersonByIdCard(const QSqlDatabase &db, const QString &idCard, PersonRecord *out, bool *found, QString *error)
{
    return findOne(db, u"select * from RYXX where THDX_SFZM=? order by id"_s, idCard, out, found, error);
}

bool findPersonByNumber(const QSqlDatabase &db, const QString &number, PersonRecord *out, bool *found, QString *error)
{
    return findOne(db, u"select * from RYXX where RYBH=? order by id"_s, number, out, found, error);
}

bool insertPerson(const QSqlDatabase &db, const QString &adminNo, PersonRecord &person, QString *error)
{
    const QString number = allocatePersonNumber(db, adminNo, error);
    if (number.isEmpty())
        return false;
    QVariantList params{number};
    params += particulars(person);
    if (!Db::exec(db,
                  u"insert into RYXX(RYBH,THDX_XM,THDX_CYM,THDX_XB,THDX_XL,THDX_CSRQ,THDX_NL,THDX_MZ,THDX_ZZMM,"
                  "THDX_JG,THDX_GJ,THDX_SFZM,THDX_ZW,THDX_JTZZ,THDX_LXFS,THDX_GZDW,THDX_ZJ,THDX_RDDB,THDX_RDSJ,"
                  "THDX_GZSJ,THDX_GZLL,THDX_JTCY) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                  params, error))
        return false;
    person.rybh = number;
    return true;
}

bool updatePerson(const QSqlDatabase &db, const PersonRecord &person, QString *error)
{
    QVariantList params = particulars(person);
    params << Db::toDbDateTime(Clock::now()) << person.rybh;
    return Db::exec(db,
                    u"update RYXX set THDX_XM=?,THDX_CYM=?,THDX_XB=?,THDX_XL=?,THDX_CSRQ=?,THDX_NL=?,THDX_MZ=?,"
                    "THDX_ZZMM=?,THDX_JG=?,THDX_GJ=?,THDX_SFZM=?,THDX_ZW=?,THDX_JTZZ=?,THDX_LXFS=?,THDX_GZDW=?,"
                    "THDX_ZJ=?,THDX_RDDB=?,THDX_RDSJ=?,THDX_GZSJ=?,THDX_GZLL=?,THDX_JTCY=?,GXSJ=? where RYBH=?"_s,
                    params, error);
}

bool upsertPerson(const QSqlDatabase &db, const QString &adminNo, PersonRecord &person, QString *error)
{
    PersonRecord existing;
    bool found = false;
    if (!findPersonByIdCard(db, person.sfzm, &existing, &found, error))
        return false;
    if (!found)
        return insertPerson(db, adminNo, person, error);
    person.rybh = existing.rybh;
    person.id = existing.id;
    return updatePerson(db, person, error);
}

bool deletePerson(const QSqlDatabase &db, const QString &number, QString *error)
{
    return Db::exec(db, u"delete from RYXX where RYBH=?"_s, {number}, error);
}

bool listPersons(const QSqlDatabase &db, QList<PersonRecord> *out, QString *error)
{
    return selectPersons(db, u"select * from RYXX order by id"_s, {}, out, error);
}

bool queryPersons(const QSqlDatabase &db, const PersonQuery &query, QList<PersonRecord> *out, QString *error)
{
    QString sql = u"select * from RYXX where 1=1"_s;
    QVariantList params;
    Db::appendContains(sql, params, u"THDX_XM"_s, query.name);
    Db::appendContains(sql, params, u"THDX_SFZM"_s, query.idCard);
    Db::appendContains(sql, params, u"THDX_GZDW"_s, query.workUnit);
    sql += u" order by id desc limit ?"_s;
    params.append(std::max(0, query.limit));
    return selectPersons(db, sql, params, out, error);
}
