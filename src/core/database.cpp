#include "core/database.h"

#include "core/connectionstring.h"
#include "core/dateformats.h"
#include "core/passwordhash.h"
#include "core/schema.h"
#include "core/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// How long a statement waits for another process's lock before it fails.
constexpr int kBusyTimeoutMs = 800;

QString errorText(const QSqlError &e)
{
    QString t = e.text().trimmed();
    return t.isEmpty() ? u"unknown database error"_s : t;
}

} // namespace

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    if (!m_db.isOpen()) {
        m_error = u"the database is not open"_s;
        return;
    }
    m_active = m_db.transaction();
    if (!m_active)
        m_error = errorText(m_db.lastError());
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
    m_error = errorText(m_db.lastError());
    if (error)
        *error = m_error;
    rollback();
    return false;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_db.rollback();
}

// ---------------------------------------------------------------- Db

namespace Db {

bool run(QSqlQuery &query, const QString &sql, const QVariantList &params, QString *error)
{
    if (!query.prepare(sql)) {
        if (error)
            *error = errorText(query.lastError());
        return false;
    }
    for (const QVariant &v : params)
        query.addBindValue(v);
    if (!query.exec()) {
        if (error)
            *error = errorText(query.lastError());
        return false;
    }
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
    if (!d.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return QDateTime(d, QTime(0, 0)).toString(DateFormats::stored());
}

QDateTime fromDbDateTime(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime();
    if (v.metaType() == QMetaType::fromType<QDate>())
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return {};
    for (const QString &f : {DateFormats::stored(), u"yyyy-MM-dd HH:mm"_s, u"yyyy-MM-ddTHH:mm:ss"_s,
                             u"yyyy-MM-ddTHH:mm:ss.zzz"_s, u"yyyy-MM-dd HH:mm:ss.zzz"_s}) {
        const QDateTime t = QDateTime::fromString(s, f);
        if (t.isValid())
            return t;
    }
    const QDate d = QDate::fromString(s, DateFormats::date());
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

QString likeEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

bool openConnection(const QString &name, const QString &path, QString *error, bool createIfMissing)
{
    closeConnection(name);
    const QString why = [&]() -> QString {
        const QFileInfo info(path);
        if (path.isEmpty() || (!info.exists() && !createIfMissing))
            return u"database file not found: "_s + path;
        if (info.exists() && !info.isFile())
            return u"not a file: "_s + path;
        if (!info.exists() && !QDir().mkpath(info.absolutePath()))
            return u"cannot create folder "_s + info.absolutePath();

        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT="_s + QString::number(kBusyTimeoutMs));
        if (!db.open())
            return errorText(db.lastError());
        QString failure;
        // The first read tells whether the file is an SQLite database at all.
        // Write-ahead logging with full synchronisation: a crash at any moment
        // leaves the last committed state. A database that another program
        // holds locked cannot be used now: the write lock is tried once.
        for (const QString &sql : {u"select count(*) from sqlite_master"_s, u"pragma journal_mode=wal"_s,
                                   u"pragma synchronous=full"_s, u"begin immediate"_s, u"rollback"_s}) {
            QSqlQuery q(db);
            if (!run(q, sql, {}, &failure))
                return failure;
        }
        return {};
    }();
    if (why.isEmpty())
        return true;
    closeConnection(name);
    if (error)
        *error = why;
    return false;
}

void closeConnection(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool checkpoint(const QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    if (!db.isOpen() || !run(q, u"pragma wal_checkpoint(truncate)"_s, {}, error))
        return false;
    // The first column is 1 when another connection kept the checkpoint from finishing.
    if (q.next() && q.value(0).toInt() != 0) {
        if (error)
            *error = u"the database is in use"_s;
        return false;
    }
    return true;
}

} // namespace Db

// ---------------------------------------------------------------- program database

bool createProgramDatabase(const QString &path, const QString &adminPassword, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = u"the database file exists already: "_s + path;
        return false;
    }
    const QString name = u"qindral-create-"_s + QString::number(quintptr(&path), 16);
    bool ok = Db::openConnection(name, path, error, true);
    if (ok) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        Transaction tx(db);
        ok = tx.isActive();
        if (!ok && error)
            *error = tx.error();
        for (const QString &sql : Schema::creationStatements()) {
            if (!ok)
                break;
            ok = Db::exec(db, sql, {}, error);
        }
        const QString hash = hashPassword(adminPassword);
        ok = ok && !hash.isEmpty() &&
             Db::exec(db, u"insert into sysuser(YHBH,YHMC,YHMM,BZ,SFYX,BMBH) values(?,?,?,?,?,?)"_s,
                      {u"admin"_s, u"系统管理员"_s, hash, QString(), 1, QString()}, error);
        ok = ok && tx.commit(error);
    }
    Db::closeConnection(name);
    if (!ok) {
        for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s, u"-journal"_s})
            QFile::remove(path + suffix);
    }
    return ok;
}

bool openSharedConnection(Session &session, QString *error)
{
    const QString path = session.paths.databaseFile();
    const QString connection = buildConnectionString(path, session.localSettings.dbPassword);
    if (!Db::openConnection(session.connection.name(), path, error))
        return false;
    session.connection.connectionString = connection;
    return true;
}

bool openProgramDatabase(Session &session, QString *error)
{
    if (!QFileInfo::exists(session.paths.databaseFile()) &&
        !createProgramDatabase(session.paths.databaseFile(), session.initialPassword(), error))
        return false;
    if (!openSharedConnection(session, error))
        return false;
    if (session.unit.schemaVersion != session.softVersion) {
        upgradeSchema(session.database(), session.paths.unitInfoFile(), session.softVersion);
        session.unit.schemaVersion = session.softVersion;
    }
    return true;
}
