#include "authoring/transcriptstore.h"

#include "authoring/subjectrecord.h"
#include "authoring/transcripthistory.h"
#include "authoring/transcriptnumber.h"
#include "core/database.h"
#include "core/transcriptfields.h"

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
QString columnValue(const QString &column, const QString &value)
{
    QString v = value.trimmed();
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

// Written only when the row is inserted: the number and the owner.
bool insertOnly(const QString &column)
{
    return column == QStringLiteral("ajbh") || column == QStringLiteral("cuserno");
}

QVariant storedValue(const TranscriptFields::Field &f, const SaveRequest &req)
{
    using TranscriptFields::Kind;
    const Transcript &t = req.transcript;
    switch (f.kind) {
    case Kind::Text:
        // The check value is kept only with an enciphered body.
        if (f.column == QStringLiteral("jmyz"))
            return t.enciphered && !t.lockCheck.isEmpty() ? QVariant(t.lockCheck) : QVariant();
        return columnValue(f.column, f.value<QString>(t));
    case Kind::Date:
        return Db::toDbDate(f.value<QDate>(t));
    case Kind::OptionalDate:
        return optionalValue(f.value<std::optional<QDate>>(t));
    case Kind::DateTime:
        return Db::toDbDateTime(storedTime(f.value<QDateTime>(t), req.longDatetime));
    case Kind::Body:
        return t.storedBody();
    case Kind::Flag:
        return f.value<bool>(t) ? 1 : 0;
    }
    return {};
}

struct Assignments
{
    QStringList columns;
    QVariantList values;
};

Assignments rowValues(const SaveRequest &req)
{
    Assignments a;
    for (const TranscriptFields::Field &f : TranscriptFields::all()) {
        if (insertOnly(f.column))
            continue;
        a.columns << f.column;
        a.values << storedValue(f, req);
    }
    return a;
}

// The rows an update writes: by id, or by number when the row has none yet.
// Only a row of the logged-in user: another user's transcript is never
// written, whatever row the editor was given.
QString rowCondition(const SaveRequest &req, const QString &id, QVariantList *params)
{
    if (!id.isEmpty())
        *params << id.toLongLong();
    else
        *params << req.transcript.number;
    *params << req.loginUserNo;
    return id.isEmpty() ? QStringLiteral(" where AJBH=? and cuserno=?") : QStringLiteral(" where id=? and cuserno=?");
}

// Keeps, before the update, the stored state of every row it changes.
bool keepChangedRows(const QSqlDatabase &db, const SaveRequest &req, const Assignments &a, const QString &id,
                     QString *error)
{
    QVariantList params;
    const QString where = rowCondition(req, id, &params);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Db::run(q, QStringLiteral("select id,") + a.columns.join(u',') + QStringLiteral(" from thxx") + where, params,
                 error))
        return false;
    QList<std::pair<QString, QStringList>> changedRows;
    while (q.next()) {
        const QStringList changed = TranscriptHistory::changedColumns(q.record(), a.columns, a.values);
        if (!changed.isEmpty())
            changedRows.append({q.value(0).toString(), changed});
    }
    for (const auto &[rowId, changed] : changedRows) {
        if (!TranscriptHistory::keep(db, rowId, req.loginUserNo, req.now, changed, TranscriptHistory::actionChanged(),
                                     error))
            return false;
    }
    return true;
}

bool updateRow(const QSqlDatabase &db, const SaveRequest &req, const QString &id, int *rows, QString *error)
{
    const Assignments a = rowValues(req);
    if (!keepChangedRows(db, req, a, id, error))
        return false;
    QString sql = QStringLiteral("update thxx set ");
    for (qsizetype i = 0; i < a.columns.size(); ++i)
        sql += (i ? QStringLiteral(",") : QString()) + a.columns[i] + QStringLiteral("=?");
    QVariantList params = a.values;
    sql += rowCondition(req, id, &params);
    QSqlQuery q(db);
    if (!Db::run(q, sql, params, error))
        return false;
    *rows = q.numRowsAffected();
    return true;
}

bool insertRow(const QSqlDatabase &db, const SaveRequest &req, const QString &transcriptNo, QString *id, QString *error)
{
    Assignments a = rowValues(req);
    a.columns.prepend(QStringLiteral("ajbh"));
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

QStringList updatedColumns()
{
    return rowValues(SaveRequest{}).columns;
}

QStringList insertedColumns()
{
    return QStringList{QStringLiteral("ajbh")} + updatedColumns() + QStringList{QStringLiteral("cuserno")};
}

std::optional<Transcript> load(QSqlDatabase db, const QString &id, QString *error, TextValues texts)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Db::run(q, QStringLiteral("select * from thxx where id=?"), {id.trimmed().toLongLong()}, error))
        return std::nullopt;
    if (!q.next())
        return std::nullopt;
    return fromRecord(q.record(), texts);
}

Transcript fromRecord(const QSqlRecord &r, TextValues texts)
{
    using TranscriptFields::Kind;
    Transcript t;
    t.rowId = field(r, QStringLiteral("id")).trimmed();
    QString body;
    for (const TranscriptFields::Field &f : TranscriptFields::all()) {
        switch (f.kind) {
        case Kind::Text: {
            const QString stored = field(r, f.column);
            const QString trimmed = stored.trimmed();
            f.value<QString>(t) = texts == TextValues::AsStored && !trimmed.isEmpty() ? stored : trimmed;
            break;
        }
        case Kind::Date:
            f.value<QDate>(t) = Db::fromDbDateTime(r.value(f.column)).date();
            break;
        case Kind::OptionalDate:
            f.value<std::optional<QDate>>(t) = optionalDate(r, f.column);
            break;
        case Kind::DateTime:
            f.value<QDateTime>(t) = Db::fromDbDateTime(r.value(f.column));
            break;
        case Kind::Body:
            body = field(r, f.column);
            break;
        case Kind::Flag:
            f.value<bool>(t) = field(r, f.column).trimmed().toInt() == 1;
            break;
        }
    }
    t.setStoredBody(body);
    return t;
}

SaveOutcome save(QSqlDatabase db, const SaveRequest &request)
{
    // Whatever came in by paste or import is stored without control characters
    // and single-line fields on one line.
    SaveRequest req = request;
    TranscriptFields::cleanTexts(req.transcript);
    SaveOutcome out;
    Transaction tx(db);
    if (!tx.isActive()) {
        out.error = tx.error();
        return out;
    }
    QString id = req.transcript.rowId;
    QString transcriptNo = req.transcript.number.trimmed();
    bool inserted = false;
    if (req.update && (!id.isEmpty() || !transcriptNo.isEmpty())) {
        int rows = 0;
        if (!updateRow(db, req, id, &rows, &out.error))
            return out;
        // A row deleted meanwhile (or one that is not the user's) is written
        // as a new transcript of the user rather than losing what was typed.
        inserted = rows == 0;
    } else {
        inserted = true;
    }
    if (inserted) {
        transcriptNo = TranscriptNumber::allocate(db, req.adminNo, req.now.date(), &out.error);
        if (transcriptNo.isEmpty() || !insertRow(db, req, transcriptNo, &id, &out.error))
            return out;
    }
    if (!SubjectRecord::upsert(db, req.transcript, req.adminNo, req.now, &out.personNo, &out.error))
        return out;
    if (!tx.commit(&out.error))
        return out;
    out.ok = true;
    out.id = id;
    out.transcriptNo = transcriptNo;
    return out;
}

} // namespace TranscriptStore
