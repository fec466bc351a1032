/*
 * Gives the program one way to run SQL on SQLite and PostgreSQL, and turns values and errors into
 * the forms it stores and shows. Statements pass through Db::run, which binds values in order and
 * hands a failure to failed(); that reports the reason and closes a lost PostgreSQL connection. A
 * Transaction works on the caller's connection and takes the write lock while it is constructed,
 * so isActive() has to be asked before the first statement. The date helpers write one text form
 * and read several, and the search helpers build an escaped LIKE pattern.
 */
#include "core/sqlhelpers.h"

#include "core/dateformats.h"
#include "core/sqldialect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// The key of the advisory lock that stands for the write lock on PostgreSQL.
constexpr qint64 kWriteLockKey = 0x51494e4452414cLL;

} // namespace

QString Db::errorText(const QSqlError &e)
{
    QString t = e.text().trimmed();
    return t.isEmpty() ? u"unknown database error"_s : t;
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    if (!m_db.isOpen()) {
        m_error = u"the database is not open"_s;
        return;
    }
    // The write lock is taken at the start (waiting the busy timeout while
    // another process holds it), so that what the transaction reads cannot be
    // changed by another writer before it writes: a deferred transaction that
    // reads first would fail at its first write instead of waiting.
    if (Db::engineOf(m_db) == DatabaseEngine::PostgreSQL) {
        m_active = m_db.transaction();
        if (!m_active) {
            m_error = Db::errorText(m_db.lastError());
            // A lost server connection is opened anew at the next use.
            if (Db::isConnectionLost(m_error))
                m_db.close();
            return;
        }
        // The server ties this lock to the transaction and frees it at commit or rollback, so
        // there is no unlock call. It holds back only those who ask for the same key; plain
        // readers go on.
        QSqlQuery lock(m_db);
        if (!Db::run(lock, u"select pg_advisory_xact_lock(?)"_s, {kWriteLockKey}, &m_error))
            rollback();
        return;
    }
    QSqlQuery begin(m_db);
    // SQLite refuses a begin inside an open transaction, so a second Transaction on the same
    // connection stays inactive and carries the error.
    m_active = begin.exec(u"begin immediate"_s);
    if (!m_active)
        m_error = Db::errorText(begin.lastError());
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit(QString *error)
{
    if (!m_active) {
        if (error)
            *error = m_error.isEmpty() ? u"no transaction is open"_s : m_error;
        return false;
    }
    if (m_db.commit()) {
        m_active = false;
        return true;
    }
    m_error = Db::errorText(m_db.lastError());
    if (error)
        *error = m_error;
    // SQLite can leave the transaction open after a failed commit (when it is busy, for instance),
    // and the write lock with it. The rollback ends both; m_error keeps the reason of the commit.
    rollback();
    return false;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    // Cleared before the call, so that a later rollback() or the destructor does nothing, whatever
    // the database answers.
    m_active = false;
    m_db.rollback();
}

// ---------------------------------------------------------------- Db

namespace Db {

namespace {

// A server connection that was lost is closed, so that the next use of the
// shared connection opens a new one (SharedConnection::database).
bool failed(QSqlQuery &query, QString *error)
{
    const QString why = errorText(query.lastError());
    if (error)
        *error = why;
    const QSqlDriver *driver = query.driver();
    if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL && isConnectionLost(why)) {
        const QString name = driver->property("qindral-connection").toString();
        // The false keeps QSqlDatabase::database from opening the connection again just to close
        // it.
        if (!name.isEmpty() && QSqlDatabase::contains(name))
            QSqlDatabase::database(name, false).close();
    }
    return false;
}

} // namespace

bool run(QSqlQuery &query, const QString &sql, const QVariantList &params, QString *error)
{
    // PostgreSQL prepares only queries and data changes (not "create" or
    // "set"): a statement without values runs as it is there.
    if (params.isEmpty() && query.driver() && query.driver()->dbmsType() == QSqlDriver::PostgreSQL)
        return query.exec(sql) || failed(query, error);
    if (!query.prepare(sql))
        return failed(query, error);
    for (const QVariant &v : params)
        query.addBindValue(v);
    if (!query.exec())
        return failed(query, error);
    return true;
}

bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &params, QString *error)
{
    if (!db.isOpen()) {
        if (error)
            *error = u"the database is not open"_s;
        return false;
    }
    QSqlQuery q(db);
    return run(q, sql, params, error);
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &params, bool *ok)
{
    if (ok)
        *ok = false;
    if (!db.isOpen())
        return {};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, sql, params))
        return {};
    // Set before the row is fetched: ok means that the statement ran. With no row, ok is true and
    // the value invalid.
    if (ok)
        *ok = true;
    return q.next() ? q.value(0) : QVariant();
}

QVariant toDbDateTime(const QDateTime &t)
{
    if (!t.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return t.toString(DateFormats::stored());
}

QVariant toDbDate(const QDate &d)
{
    // A null of type QString rather than an invalid QVariant, so that the driver binds NULL with a
    // text type.
    if (!d.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return QDateTime(d, QTime(0, 0)).toString(DateFormats::stored());
}

QDateTime fromDbDateTime(const QVariant &v)
{
    if (v.isNull())
        return {};
    // A driver may hand over a typed value for a date column; it is taken as it is, without the
    // way through text.
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime();
    if (v.metaType() == QMetaType::fromType<QDate>())
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return {};
    // fromString needs the whole text to fit, so the forms are tried in turn: "2024-03-05 09:07"
    // has no seconds, fails the stored form and is read by the second one.
    for (const QString &f : {DateFormats::stored(), u"yyyy-MM-dd HH:mm"_s, u"yyyy-MM-ddTHH:mm:ss"_s,
                             u"yyyy-MM-ddTHH:mm:ss.zzz"_s, u"yyyy-MM-dd HH:mm:ss.zzz"_s}) {
        const QDateTime t = QDateTime::fromString(s, f);
        if (t.isValid())
            return t;
    }
    const QDate d = QDate::fromString(s, DateFormats::date());
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

QString failureReason(const QString &databaseError)
{
    const QString e = databaseError.trimmed();
    struct Cause
    {
        QStringList marks;
        QString reason;
    };
    const QList<Cause> causes{
        {{u"locked"_s, u"busy"_s, u"in use"_s}, u"数据库文件正被其他程序使用"_s},
        {{u"disk I/O error"_s}, u"磁盘读写出错"_s},
        {{u"not a database"_s, u"malformed"_s, u"not a file"_s}, u"数据库文件已损坏或不是数据库文件"_s},
        {{u"full"_s, u"No space left on device"_s}, u"磁盘空间不足"_s},
        {{u"readonly"_s, u"read-only"_s, u"unable to open"_s, u"cannot create folder"_s},
         u"数据库文件或其所在文件夹不能读写"_s},
        {{u"not found"_s}, u"数据库文件不存在"_s},
        {{u"server closed the connection"_s, u"no connection to the server"_s, u"terminating connection"_s,
          u"could not connect"_s, u"connection to server"_s, u"Connection refused"_s},
         u"不能连接数据库服务器"_s},
    };
    // All reasons are looked for before any mark. "磁盘读写出错（disk I/O error）" still contains the mark
    // "disk I/O error" and would otherwise be wrapped a second time.
    for (const Cause &c : causes) {
        if (e.startsWith(c.reason))
            return e;
    }
    // The first cause with a matching mark wins, so the order of the list counts when a text holds
    // marks of several causes. "database is locked" matches "locked" in the first entry.
    for (const Cause &c : causes) {
        for (const QString &mark : c.marks) {
            if (e.contains(mark, Qt::CaseInsensitive))
                return c.reason + u"（"_s + e + u"）"_s;
        }
    }
    return e;
}

QString containsPattern(const QString &text)
{
    // Cut before escaping, so that a backslash is never parted from the character it escapes. At
    // most 255 characters become 510 when each is escaped, 512 with the two '%'. The text 50%_a
    // gives %50\%\_a%.
    return u'%' + likeEscaped(text.left(kSearchTextMaxLength)) + u'%';
}

void appendContains(QString &where, QVariantList &values, const QString &column, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    where += QStringLiteral(" and ") + containsCondition(column);
    // One value for the one condition just added, at the end of the list, which keeps values in
    // the order of the placeholders.
    values << containsPattern(text);
}

QString likeEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is escaped too, since it is itself the escape character: a lone one in the
        // text would otherwise change the meaning of what follows it.
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

} // namespace Db
