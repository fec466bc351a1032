#include "authoring/transcriptstore.h"

#include "authoring/subjectrecord.h"
#include "authoring/transcriptnumber.h"
#include "core/database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace TranscriptStore {

namespace {

QString field(const QSqlRecord &r, const QString &column)
{
    const int i = r.indexOf(column);
    return i < 0 || r.isNull(i) ? QString() : r.value(i).toString();
}

std::optional<QDate> optionalDate(const QSqlRecord &r, const QString &column)
{
    const int i = r.indexOf(column);
    if (i < 0 || r.isNull(i))
        return std::nullopt;
    const QDateTime t = Db::fromDbDateTime(r.value(i));
    if (!t.isValid())
        return std::nullopt;
    return t.date();
}

QVariant optionalValue(const std::optional<QDate> &d)
{
    return d ? Db::toDbDate(*d) : QVariant(QMetaType::fromType<QString>());
}

// Post, address and contact are stored on one line.
QString columnValue(const TranscriptRecord &rec, const QString &column)
{
    QString v = rec.value(column).trimmed();
    if (column == QStringLiteral("thdx_zw") || column == QStringLiteral("thdx_jtzz") ||
        column == QStringLiteral("thdx_lxfs")) {
        v.remove(QStringLiteral("\r\n"));
        v.remove(u'\n');
        v.remove(u'\r');
    }
    if (column == QStringLiteral("thcs") && v.isEmpty())
        v = QStringLiteral("1");
    return v;
}

QDateTime storedTime(const QDateTime &t, bool longDatetime)
{
    if (!t.isValid())
        return t;
    if (!longDatetime)
        return QDateTime(t.date(), QTime(0, 0));
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}

struct Assignments
{
    QStringList columns;
    QVariantList values;
};

Assignments rowValues(const SaveRequest &req)
{
    const TranscriptRecord &rec = req.record;
    Assignments a;
    for (const QString &c : TranscriptColumns::textColumns()) {
        a.columns << c;
        a.values << columnValue(rec, c);
    }
    a.columns << QStringLiteral("thkssj") << QStringLiteral("thjssj") << QStringLiteral("thdx_csrq")
              << QStringLiteral("thdx_rdsj") << QStringLiteral("thdx_gzsj") << QStringLiteral("thnr")
              << QStringLiteral("sfjm") << QStringLiteral("jmyz");
    a.values << Db::toDbDateTime(storedTime(rec.start, req.longDatetime))
             << Db::toDbDateTime(storedTime(rec.end, req.longDatetime)) << Db::toDbDate(rec.birthDate)
             << optionalValue(rec.partyDate) << optionalValue(rec.workDate) << rec.body
             << (rec.contentEncrypted == 1 ? 1 : 0)
             << (rec.contentEncrypted == 1 && !rec.lockCheck.isEmpty() ? QVariant(rec.lockCheck) : QVariant());
    return a;
}

bool updateRow(const QSqlDatabase &db, const SaveRequest &req, const QString &id, int *rows, QString *error)
{
    const Assignments a = rowValues(req);
    QString sql = QStringLiteral("update thxx set ");
    for (qsizetype i = 0; i < a.columns.size(); ++i)
        sql += (i ? QStringLiteral(",") : QString()) + a.columns[i] + QStringLiteral("=?");
    QVariantList params = a.values;
    if (!id.isEmpty()) {
        sql += QStringLiteral(" where id=?");
        params << id.toLongLong();
    } else {
        sql += QStringLiteral(" where AJBH=?");
        params << req.record.transcriptNo;
    }
    QSqlQuery q(db);
    if (!Db::run(q, sql, params, error))
        return false;
    *rows = q.numRowsAffected();
    return true;
}

bool insertRow(const QSqlDatabase &db, const SaveRequest &req, const QString &transcriptNo, QString *id,
               QString *error)
{
    Assignments a = rowValues(req);
    a.columns.prepend(QStringLiteral("AJBH"));
    a.values.prepend(transcriptNo);
    a.columns << QStringLiteral("cuserno");
    a.values << req.loginUserNo;
    QStringList marks;
    for (qsizetype i = 0; i < a.columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("insert into thxx (") + a.columns.join(u',') + QStringLiteral(") values (") +
                        marks.join(u',') + u')';
    QSqlQuery q(db);
    if (!Db::run(q, sql, a.values, error))
        return false;
    *id = q.lastInsertId().toString();
    return true;
}

} // namespace

std::optional<TranscriptRecord> load(QSqlDatabase db, const QString &id, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Db::run(q, QStringLiteral("select * from thxx where id=?"), {id.trimmed().toLongLong()}, error))
        return std::nullopt;
    if (!q.next())
        return std::nullopt;
    const QSqlRecord r = q.record();
    TranscriptRecord rec;
    rec.id = field(r, QStringLiteral("id")).trimmed();
    rec.transcriptNo = field(r, QStringLiteral("AJBH")).trimmed();
    for (const QString &c : TranscriptColumns::textColumns())
        rec.text.insert(c, field(r, c).trimmed());
    rec.start = Db::fromDbDateTime(r.value(QStringLiteral("thkssj")));
    rec.end = Db::fromDbDateTime(r.value(QStringLiteral("thjssj")));
    rec.birthDate = Db::fromDbDateTime(r.value(QStringLiteral("thdx_csrq"))).date();
    rec.partyDate = optionalDate(r, QStringLiteral("thdx_rdsj"));
    rec.workDate = optionalDate(r, QStringLiteral("thdx_gzsj"));
    rec.body = field(r, QStringLiteral("thnr"));
    const QString sfjm = field(r, QStringLiteral("sfjm")).trimmed();
    rec.contentEncrypted = sfjm.isEmpty() ? 0 : sfjm.toInt();
    rec.lockCheck = field(r, QStringLiteral("jmyz")).trimmed();
    rec.userNo = field(r, QStringLiteral("cuserno")).trimmed();
    return rec;
}

SaveOutcome save(QSqlDatabase db, const SaveRequest &req)
{
    SaveOutcome out;
    Transaction tx(db);
    if (!tx.isActive()) {
        out.error = tx.error();
        return out;
    }
    QString id = req.record.id;
    QString transcriptNo = req.record.transcriptNo.trimmed();
    bool inserted = false;
    if (req.update && (!id.isEmpty() || !transcriptNo.isEmpty())) {
        int rows = 0;
        if (!updateRow(db, req, id, &rows, &out.error))
            return out;
        // A row deleted meanwhile is written again as a new transcript rather
        // than losing what was typed.
        inserted = rows == 0;
    } else {
        inserted = true;
    }
    if (inserted) {
        transcriptNo = TranscriptNumber::allocate(db, req.adminNo, req.now.date(), &out.error);
        if (transcriptNo.isEmpty() || !insertRow(db, req, transcriptNo, &id, &out.error))
            return out;
    }
    if (!SubjectRecord::upsert(db, req.record, req.adminNo, req.now, &out.personNo, &out.error))
        return out;
    if (!tx.commit(&out.error))
        return out;
    out.ok = true;
    out.id = id;
    out.transcriptNo = transcriptNo;
    return out;
}

} // namespace TranscriptStore
