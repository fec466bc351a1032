#include "authoring/transcripthistory.h"

#include "authoring/transcriptstore.h"
#include "core/database.h"
#include "core/transcriptfields.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace TranscriptHistory {

namespace {

// Every column of thxx but its key, as the history keeps them.
QStringList storedColumns()
{
    QStringList out;
    for (const TranscriptFields::Field &f : TranscriptFields::all())
        out << f.column;
    return out;
}

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

bool setError(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// The owner of a transcript: from its row, or, once deleted, from its last
// kept version. Empty when neither exists.
QString ownerOf(const QSqlDatabase &db, const QString &transcriptId, bool *ok)
{
    const QVariant owner = Db::scalar(db, u"select cuserno from thxx where id=?"_s, {transcriptId.toLongLong()}, ok);
    if (!*ok || !owner.isNull())
        return text(owner);
    return text(Db::scalar(db, u"select cuserno from thxx_ls where thxx_id=? order by bbh desc"_s,
                           {transcriptId.toLongLong()}, ok));
}

Version versionOf(const QSqlRecord &r)
{
    Version v;
    v.entryId = r.value(u"id"_s).toLongLong();
    v.transcriptId = text(r.value(u"thxx_id"_s));
    v.transcriptNo = text(r.value(u"ajbh"_s));
    v.ownerNo = text(r.value(u"cuserno"_s));
    v.number = r.value(u"bbh"_s).toInt();
    v.changedAt = Db::fromDbDateTime(r.value(u"xgsj"_s));
    v.changedBy = text(r.value(u"xgyh"_s));
    v.changedColumns = text(r.value(u"xgzd"_s)).split(u',', Qt::SkipEmptyParts);
    v.action = text(r.value(u"czlx"_s));
    return v;
}

const QString kVersionColumns = u"id,thxx_id,ajbh,cuserno,bbh,xgsj,xgyh,xgzd,czlx"_s;

} // namespace

QString actionChanged()
{
    return u"修改"_s;
}

QString actionDeleted()
{
    return u"删除"_s;
}

QString actionRestored()
{
    return u"恢复"_s;
}

QStringList changedColumns(const QSqlRecord &stored, const QStringList &columns, const QVariantList &values)
{
    QStringList out;
    for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i) {
        if (text(stored.value(columns[i])) != text(values[i]))
            out << columns[i];
    }
    return out;
}

bool keep(const QSqlDatabase &db, const QString &transcriptId, const QString &userNo, const QDateTime &when,
          const QStringList &changed, const QString &action, QString *error)
{
    const qlonglong id = transcriptId.toLongLong();
    const int number = currentVersion(db, transcriptId, error);
    if (number <= 0)
        return false;
    // Copied by the engine, so that every value stays exactly as stored.
    const QString columns = storedColumns().join(u',');
    QSqlQuery q(db);
    if (!Db::run(q,
                 u"insert into thxx_ls(thxx_id,bbh,xgsj,xgyh,xgzd,czlx,"_s + columns + u") select id,?,?,?,?,?,"_s +
                     columns + u" from thxx where id=?"_s,
                 {number, Db::toDbDateTime(when), userNo, changed.join(u','), action, id}, error))
        return false;
    if (q.numRowsAffected() != 1)
        return setError(error, u"要保留的笔录已不存在。"_s);
    return true;
}

bool maySee(const QString &ownerNo, const QString &userNo)
{
    const QString user = userNo.trimmed();
    if (user.isEmpty())
        return false;
    // The administrator's account, which sees every user's history.
    return user.compare(u"admin"_s, Qt::CaseInsensitive) == 0 || ownerNo.trimmed() == user;
}

std::optional<QList<Version>> versions(const QSqlDatabase &db, const QString &transcriptId, const QString &userNo,
                                       QString *error)
{
    bool ok = false;
    const QString owner = ownerOf(db, transcriptId, &ok);
    if (!ok) {
        setError(error, u"读取历史版本失败。"_s);
        return std::nullopt;
    }
    QList<Version> out;
    if (!maySee(owner, userNo))
        return out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Db::run(q, u"select "_s + kVersionColumns + u" from thxx_ls where thxx_id=? order by bbh"_s,
                 {transcriptId.toLongLong()}, error))
        return std::nullopt;
    while (q.next())
        out << versionOf(q.record());
    return out;
}

int currentVersion(const QSqlDatabase &db, const QString &transcriptId, QString *error)
{
    bool ok = false;
    const QVariant kept =
        Db::scalar(db, u"select max(bbh) from thxx_ls where thxx_id=?"_s, {transcriptId.toLongLong()}, &ok);
    if (!ok) {
        setError(error, u"读取历史版本失败。"_s);
        return 0;
    }
    return kept.toInt() + 1;
}

std::optional<Version> version(const QSqlDatabase &db, qint64 entryId, const QString &userNo, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Db::run(q, u"select "_s + kVersionColumns + u" from thxx_ls where id=?"_s, {entryId}, error))
        return std::nullopt;
    if (!q.next()) {
        setError(error, u"没有这个历史版本。"_s);
        return std::nullopt;
    }
    const Version v = versionOf(q.record());
    if (!maySee(v.ownerNo, userNo)) {
        setError(error, u"只有笔录的制作人和管理员可以查看其历史版本。"_s);
        return std::nullopt;
    }
    return v;
}

std::optional<Transcript> load(const QSqlDatabase &db, qint64 entryId, const QString &userNo, QString *error)
{
    const std::optional<Version> v = version(db, entryId, userNo, error);
    if (!v)
        return std::nullopt;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Db::run(q, u"select "_s + storedColumns().join(u',') + u" from thxx_ls where id=?"_s, {entryId}, error))
        return std::nullopt;
    if (!q.next()) {
        setError(error, u"没有这个历史版本。"_s);
        return std::nullopt;
    }
    Transcript t = TranscriptStore::fromRecord(q.record());
    t.rowId = v->transcriptId;
    return t;
}

bool remove(const QSqlDatabase &db, const QString &transcriptId, const QString &userNo, const QDateTime &when,
            QString *error)
{
    Transaction tx(db);
    if (!tx.isActive())
        return setError(error, tx.error());
    bool ok = false;
    const QVariant owner = Db::scalar(db, u"select cuserno from thxx where id=?"_s, {transcriptId.toLongLong()}, &ok);
    if (!ok)
        return setError(error, u"读取笔录失败。"_s);
    if (owner.isNull())
        return tx.commit(error); // deleted already: nothing to keep
    if (text(owner) != userNo.trimmed())
        return setError(error, u"这份笔录不是当前用户的笔录，不能删除。"_s);
    if (!keep(db, transcriptId, userNo, when, {}, actionDeleted(), error) ||
        !Db::exec(db, u"delete from thxx where id=?"_s, {transcriptId.toLongLong()}, error))
        return false;
    return tx.commit(error);
}

bool restore(const QSqlDatabase &db, qint64 entryId, const QString &userNo, const QDateTime &when, QString *error)
{
    const std::optional<Version> v = version(db, entryId, userNo, error);
    if (!v)
        return false;
    Transaction tx(db);
    if (!tx.isActive())
        return setError(error, tx.error());
    const QStringList columns = TranscriptStore::updatedColumns();
    const QString list = columns.join(u',');
    QSqlQuery kept(db);
    kept.setForwardOnly(true);
    if (!Db::run(kept, u"select "_s + list + u" from thxx_ls where id=?"_s, {entryId}, error) || !kept.next())
        return setError(error, u"没有这个历史版本。"_s);
    QVariantList values;
    for (int i = 0; i < columns.size(); ++i)
        values << kept.value(i);
    QSqlQuery current(db);
    current.setForwardOnly(true);
    if (!Db::run(current, u"select "_s + list + u" from thxx where id=? and cuserno=?"_s,
                 {v->transcriptId.toLongLong(), userNo.trimmed()}, error))
        return false;
    if (!current.next())
        return setError(error, u"这份笔录已不存在，或不是当前用户的笔录，不能恢复。"_s);
    const QStringList changed = changedColumns(current.record(), columns, values);
    if (changed.isEmpty())
        return tx.commit(error); // the transcript reads as that version already
    QString assignments;
    for (const QString &c : columns)
        assignments += (assignments.isEmpty() ? QString() : u","_s) + c + u"=?"_s;
    values << v->transcriptId.toLongLong();
    if (!keep(db, v->transcriptId, userNo, when, changed, actionRestored(), error) ||
        !Db::exec(db, u"update thxx set "_s + assignments + u" where id=?"_s, values, error))
        return false;
    return tx.commit(error);
}

} // namespace TranscriptHistory
