#include "core/databasecopy.h"

#include "core/database.h"
#include "core/schema.h"
#include "core/serverdatabase.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace DatabaseCopy {

namespace {

const QString kSource = u"qindral-copy-source"_s;
const QString kTarget = u"qindral-copy-target"_s;

// Closes both connections whatever way the copy ends.
struct Connections
{
    ~Connections()
    {
        Db::closeConnection(kSource);
        Db::closeConnection(kTarget);
    }
};

QSqlRecord columnsOf(const QSqlDatabase &db, const QString &table)
{
    return db.record(Db::engineOf(db) == DatabaseEngine::PostgreSQL ? table.toLower() : table);
}

qint64 countRows(const QSqlDatabase &db, const QString &table, bool *ok)
{
    // The table names come from tables() above, never from input.
    return Db::scalar(db, u"select count(*) from "_s + table, {}, ok).toLongLong();
}

// A value read from one engine in the form the target column takes (SQLite
// keeps any kind of value in any column; PostgreSQL's columns have one type).
QVariant forColumn(const QVariant &v, const QSqlField &field)
{
    if (v.isNull())
        return QVariant(field.metaType());
    switch (field.metaType().id()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        // Text that is no number stays as it is: the target refuses it and the
        // copy fails, rather than losing the value.
        bool ok = false;
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        return ok ? QVariant(n) : v;
    }
    case QMetaType::QByteArray:
        return v.toByteArray();
    default:
        return v;
    }
}

} // namespace

QStringList tables()
{
    return {u"sysuser"_s, u"sysLog"_s,   u"sysLoginFail"_s, u"RYXX"_s,     u"thxx"_s,
            u"thxx_ls"_s, u"thxx_jym"_s, u"WSBG"_s,         u"THXX_LYLX"_s};
}

namespace {

// Counts the rows of every table on both sides: the source's for the progress
// and the check at the end; the target must hold none but the administrator.
bool countTables(const QSqlDatabase &source, const QSqlDatabase &target, Result &r, qint64 &total)
{
    total = 0;
    for (const QString &table : tables()) {
        bool ok = false;
        TableCount c{table, 0, 0};
        if (Db::tableExists(source, table))
            c.source = countRows(source, table, &ok);
        else
            ok = true; // an older database without that table copies as empty
        const qint64 present = countRows(target, table, &ok);
        if (!ok) {
            r.error = u"cannot count the rows of "_s + table;
            return false;
        }
        if (present > (table == u"sysuser" ? 1 : 0)) {
            r.error = u"the target database holds data already (table "_s + table + u"): nothing was copied"_s;
            return false;
        }
        total += c.source;
        r.counts.append(c);
    }
    return true;
}

// The columns of a table that both sides have, with the target's fields.
struct SharedColumns
{
    QStringList names;
    QList<QSqlField> fields;
};

SharedColumns sharedColumns(const QSqlDatabase &source, const QSqlDatabase &target, const QString &table)
{
    const QSqlRecord sourceColumns = columnsOf(source, table);
    const QSqlRecord targetColumns = columnsOf(target, table);
    SharedColumns shared;
    for (int i = 0; i < sourceColumns.count(); ++i) {
        const int at = targetColumns.indexOf(sourceColumns.fieldName(i));
        if (at >= 0) {
            shared.names.append(sourceColumns.fieldName(i));
            shared.fields.append(targetColumns.field(at));
        }
    }
    return shared;
}

// The progress of the rows written so far.
struct RowProgress
{
    qint64 done = 0;
    qint64 total = 0;
    const std::function<void(const Progress &)> &report;
};

// Replaces the target's rows of one table by the source's, in id order, and
// sets the target's next id after them.
bool copyTable(const QSqlDatabase &source, const QSqlDatabase &target, const TableCount &c, RowProgress &progress,
               QString *error)
{
    if (!Db::exec(target, u"delete from "_s + c.table, {}, error))
        return false;
    if (c.source == 0)
        return true;
    const SharedColumns columns = sharedColumns(source, target, c.table);
    const QStringList &names = columns.names;
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks.append(u"?"_s);
    const bool hasId = names.contains(u"id"_s, Qt::CaseInsensitive);
    QSqlQuery read(source);
    read.setForwardOnly(true);
    if (!Db::run(read,
                 u"select "_s + names.join(u',') + u" from "_s + c.table + (hasId ? u" order by id"_s : QString()), {},
                 error))
        return false;
    const QString insert =
        u"insert into "_s + c.table + u"("_s + names.join(u',') + u") values("_s + marks.join(u',') + u")"_s;
    QSqlQuery write(target);
    if (!write.prepare(insert)) {
        *error = write.lastError().text();
        return false;
    }
    while (read.next()) {
        for (qsizetype i = 0; i < names.size(); ++i)
            write.bindValue(int(i), forColumn(read.value(int(i)), columns.fields[i]));
        if (!write.exec()) {
            *error = c.table + u": "_s + write.lastError().text();
            return false;
        }
        ++progress.done;
        if (progress.report && (progress.done % 200 == 0 || progress.done == progress.total))
            progress.report({c.table, progress.done, progress.total});
    }
    if (hasId) {
        for (const QString &sql : Db::identityResetStatements(target, c.table)) {
            if (!Db::exec(target, sql, {}, error))
                return false;
        }
    }
    return true;
}

// Every table copied in one transaction that is written durably.
bool copyTables(const QSqlDatabase &source, const QSqlDatabase &target, Result &r, RowProgress &progress)
{
    Transaction tx(target);
    if (!tx.isActive()) {
        r.error = tx.error();
        return false;
    }
    for (const TableCount &c : std::as_const(r.counts)) {
        if (!copyTable(source, target, c, progress, &r.error))
            return false;
    }
    for (const QString &sql : Db::durableCommitStatements(Db::engineOf(target))) {
        if (!Db::exec(target, sql, {}, &r.error))
            return false;
    }
    return tx.commit(&r.error);
}

// Counts the target's rows again: each table must have as many as the source.
bool countsMatch(const QSqlDatabase &target, Result &r)
{
    for (TableCount &c : r.counts) {
        bool ok = false;
        c.target = countRows(target, c.table, &ok);
        if (!ok || c.target != c.source) {
            r.error = u"the row counts differ after the copy: "_s + c.table + u" "_s + QString::number(c.source) +
                      u" -> "_s + QString::number(c.target);
            return false;
        }
    }
    return true;
}

} // namespace

Result copy(const DatabaseSettings &from, const DatabaseSettings &to, const QString &adminPassword,
            const std::function<void(const Progress &)> &progress)
{
    Result r;
    Connections closer;
    if (!Db::openConnection(kSource, from, &r.error)) {
        r.error = u"cannot open the source database: "_s + r.error;
        return r;
    }
    if (!ensureDatabase(to, adminPassword, nullptr, &r.error) || !Db::openConnection(kTarget, to, &r.error)) {
        r.error = u"cannot open the target database: "_s + r.error;
        return r;
    }
    QSqlDatabase source = QSqlDatabase::database(kSource, false);
    QSqlDatabase target = QSqlDatabase::database(kTarget, false);

    RowProgress rows{0, 0, progress};
    if (!countTables(source, target, r, rows.total) || !copyTables(source, target, r, rows) || !countsMatch(target, r))
        return r;
    // A database just filled has no statistics (PostgreSQL's planner would
    // guess, and read whole tables), and the engine's own indexes are made
    // faster on the full tables than row by row. Neither is needed for the copy
    // to be whole, so failures are left to the next open.
    ensureIndexes(target);
    for (const QString &sql : Db::statisticsStatements(Db::engineOf(target)))
        Db::exec(target, sql);
    r.ok = true;
    return r;
}

} // namespace DatabaseCopy
