#include "documents/documentstore.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace DocumentStore {

namespace {

const QString kListColumns = u"B.id, B.XH, B.RYBH, B.WJM, B.WH, B.BZ, B.YHBH, B.CJSJ"_s;

QString prefixOf(const QDate &day)
{
    return u"WS"_s + day.toString(u"yyyyMMdd"_s);
}

StoredDocument fromQuery(const QSqlQuery &q)
{
    const QSqlRecord r = q.record();
    auto text = [&r](const QString &column) {
        const int i = r.indexOf(column);
        return i < 0 ? QString() : r.value(i).toString().trimmed();
    };
    StoredDocument d;
    d.id = r.value(u"id"_s).toInt();
    d.xh = text(u"XH"_s);
    d.rybh = text(u"RYBH"_s);
    d.wjm = text(u"WJM"_s);
    d.wh = text(u"WH"_s);
    d.bz = text(u"BZ"_s);
    d.yhbh = text(u"YHBH"_s);
    d.cjsj = Db::fromDbDateTime(r.value(u"CJSJ"_s));
    if (const int i = r.indexOf(u"WJNR"_s); i >= 0)
        d.wjnr = r.value(i).toByteArray();
    d.personName = text(u"THDX_XM"_s);
    d.personIdCard = text(u"THDX_SFZM"_s);
    return d;
}

bool collect(QSqlQuery &q, const QString &sql, const QVariantList &params, QList<StoredDocument> *out, QString *error)
{
    out->clear();
    if (!Db::run(q, sql, params, error))
        return false;
    while (q.next())
        out->append(fromQuery(q));
    return true;
}

} // namespace

QString nextNumber(const QDate &day, const QStringList &existingNumbers)
{
    const QString prefix = prefixOf(day);
    qint64 highest = 0;
    for (const QString &n : existingNumbers) {
        const QString t = n.trimmed();
        if (!t.startsWith(prefix) || t.size() == prefix.size())
            continue;
        bool ok = false;
        const qint64 counter = t.mid(prefix.size()).toLongLong(&ok);
        if (ok && t.mid(prefix.size()).front().isDigit())
            highest = std::max(highest, counter);
    }
    return prefix + QString::number(highest + 1).rightJustified(3, u'0');
}

QString allocateNumber(const QSqlDatabase &db, const QDate &day, QString *error)
{
    QSqlQuery q(db);
    if (!Db::run(q, u"select XH from WSBG where XH like ?"_s, {QString(prefixOf(day) + u'%')}, error))
        return {};
    QStringList numbers;
    while (q.next())
        numbers << q.value(0).toString();
    return nextNumber(day, numbers);
}

bool store(const QSqlDatabase &db, StoredDocument &doc, const QDate &day, QString *error)
{
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    if (!doc.xh.isEmpty()) {
        QSqlQuery q(db);
        if (!Db::run(q, u"update WSBG set WJM=?, YHBH=?, WH=?, BZ=?, WJNR=?, GXSJ=? where XH=?"_s,
                     {doc.wjm, doc.yhbh, doc.wh, doc.bz, doc.wjnr, Db::toDbDateTime(Clock::now()), doc.xh}, error))
            return false;
        if (q.numRowsAffected() > 0)
            return tx.commit(error);
    }
    const QString number = allocateNumber(db, day, error);
    if (number.isEmpty())
        return false;
    if (!Db::exec(db, u"insert into WSBG(RYBH, XH, WJM, YHBH, WH, BZ, WJNR) values(?, ?, ?, ?, ?, ?, ?)"_s,
                  {doc.rybh, number, doc.wjm, doc.yhbh, doc.wh, doc.bz, doc.wjnr}, error))
        return false;
    if (!tx.commit(error))
        return false;
    doc.xh = number;
    return true;
}

bool load(const QSqlDatabase &db, const QString &xh, StoredDocument *out, bool *found, QString *error)
{
    QSqlQuery q(db);
    *found = false;
    if (!Db::run(q, u"select * from WSBG where XH=? order by id"_s, {xh}, error))
        return false;
    if (q.next()) {
        *out = fromQuery(q);
        *found = true;
    }
    return true;
}

bool remove(const QSqlDatabase &db, const QString &xh, QString *error)
{
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    return Db::exec(db, u"delete from WSBG where XH=?"_s, {xh}, error) && tx.commit(error);
}

bool listForPerson(const QSqlDatabase &db, const QString &rybh, QList<StoredDocument> *out, QString *error)
{
    QSqlQuery q(db);
    return collect(q, u"select "_s + kListColumns + u" from WSBG B where B.RYBH=? order by B.id desc"_s, {rybh}, out,
                   error);
}

bool search(const QSqlDatabase &db, const Query &query, QList<StoredDocument> *out, QString *error)
{
    QString sql = u"select "_s + kListColumns + u", A.THDX_XM, A.THDX_SFZM from WSBG B, RYXX A where 1=1"_s;
    QVariantList params;
    Db::appendContains(sql, params, u"B.WJM"_s, query.name);
    Db::appendContains(sql, params, u"B.WH"_s, query.referenceNumber);
    // CJSJ is stored as "yyyy-MM-dd HH:mm:ss": whole days compare as text.
    if (query.from) {
        sql += u" and B.CJSJ >= ?"_s;
        params.append(query.from->toString(u"yyyy-MM-dd"_s));
    }
    if (query.to) {
        sql += u" and B.CJSJ < ?"_s;
        params.append(query.to->addDays(1).toString(u"yyyy-MM-dd"_s));
    }
    sql += u" and A.RYBH=B.RYBH order by B.id desc limit ?"_s;
    params.append(std::max(0, query.limit));
    QSqlQuery q(db);
    return collect(q, sql, params, out, error);
}

} // namespace DocumentStore
