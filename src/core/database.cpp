#include "core/database.h"

#include "core/connectionstring.h"
#include "core/dateformats.h"
#include "core/passwordhash.h"
#include "core/restorejournal.h"
#include "core/schema.h"
#include "core/serverdatabase.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/startuprepair.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// How long a statement waits for another process's lock before it fails:
// longer than any one save of another process takes.
constexpr int kBusyTimeoutMs = 5000;
// How long the start waits for a database server that does not answer.
constexpr int kConnectTimeoutSeconds = 5;
// The key of the advisory lock that stands for the write lock on PostgreSQL.
constexpr qint64 kWriteLockKey = 0x51494e4452414cLL;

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
    // The write lock is taken at the start (waiting the busy timeout while
    // another process holds it), so that what the transaction reads cannot be
    // changed by another writer before it writes: a deferred transaction that
    // reads first would fail at its first write instead of waiting.
    if (Db::engineOf(m_db) == DatabaseEngine::PostgreSQL) {
        m_active = m_db.transaction();
        if (!m_active) {
            m_error = errorText(m_db.lastError());
            // A lost server connection is opened anew at the next use.
            if (Db::isConnectionLost(m_error))
                m_db.close();
            return;
        }
        QSqlQuery lock(m_db);
        if (!Db::run(lock, u"select pg_advisory_xact_lock(?)"_s, {kWriteLockKey}, &m_error))
            rollback();
        return;
    }
    QSqlQuery begin(m_db);
    m_active = begin.exec(u"begin immediate"_s);
    if (!m_active)
        m_error = errorText(begin.lastError());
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
    for (const Cause &c : causes) {
        if (e.startsWith(c.reason))
            return e;
    }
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
    return u'%' + likeEscaped(text.left(kSearchTextMaxLength)) + u'%';
}

void appendContains(QString &where, QVariantList &values, const QString &column, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    where += QStringLiteral(" and ") + containsCondition(column);
    values << containsPattern(text);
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

namespace {

// Runs the set-up statements of a connection just opened; the error of the
// first that fails, or an empty text.
QString firstFailure(const QSqlDatabase &db, const QStringList &statements)
{
    QString failure;
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        if (!run(q, sql, {}, &failure))
            return failure;
    }
    return {};
}

// Keeps a connection that opened without a reason against it; otherwise
// closes it again and gives the reason.
bool keptOrClosed(const QString &name, const QString &why, QString *error)
{
    if (why.isEmpty())
        return true;
    closeConnection(name);
    if (error)
        *error = why;
    return false;
}

} // namespace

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
        // The first read tells whether the file is an SQLite database at all.
        // Write-ahead logging with full synchronisation: a crash at any moment
        // leaves the last committed state. A database that another program
        // holds locked cannot be used now: the write lock is tried once.
        return firstFailure(db, {u"select count(*) from sqlite_master"_s, u"pragma journal_mode=wal"_s,
                                 u"pragma synchronous=full"_s, u"begin immediate"_s, u"rollback"_s});
    }();
    return keptOrClosed(name, why, error);
}

bool openConnection(const QString &name, const DatabaseSettings &settings, QString *error, bool createIfMissing)
{
    if (!settings.isServer())
        return openConnection(name, settings.path, error, createIfMissing);
    closeConnection(name);
    const QString why = [&]() -> QString {
        if (settings.name.isEmpty())
            return u"no database name is set for the database server"_s;
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
        if (!db.isValid())
            return u"the PostgreSQL driver of Qt (QPSQL) is not installed"_s;
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setDatabaseName(settings.name);
        db.setUserName(settings.user);
        // An empty password lets libpq read ~/.pgpass.
        if (!settings.password.isEmpty())
            db.setPassword(settings.password);
        db.setConnectOptions(u"connect_timeout="_s + QString::number(kConnectTimeoutSeconds) +
                             u";application_name=qindral"_s);
        if (!db.open())
            return errorText(db.lastError());
        db.driver()->setProperty("qindral-connection", name);
        return firstFailure(
            db, {u"set lock_timeout = "_s + QString::number(kBusyTimeoutMs), u"set client_min_messages = warning"_s});
    }();
    return keptOrClosed(name, why, error);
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
    // A server database has no file of its own to bring up to date.
    if (db.isOpen() && engineOf(db) == DatabaseEngine::PostgreSQL)
        return true;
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

namespace {

// Makes the folder of a database file, readable by its owner only.
bool makeDatabaseFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QFileInfo info(folder);
    return QDir().mkpath(info.absolutePath()) &&
           QDir().mkdir(info.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Writes the entries of a folder (a rename in it) through to the disk.
void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

const QStringList &sideFileSuffixes()
{
    static const QStringList suffixes{u"-wal"_s, u"-shm"_s, u"-journal"_s};
    return suffixes;
}

void removeWithSideFiles(const QString &path)
{
    QFile::remove(path);
    for (const QString &suffix : sideFileSuffixes())
        QFile::remove(path + suffix);
}

// The temporary files of creations that were ended before they were complete
// (their process is gone) are removed.
void removeAbandonedBuilds(const QString &path)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + u".new-"_s;
    const QDir folder = info.absoluteDir();
    for (const QString &name : folder.entryList({prefix + u"*"_s}, QDir::Files | QDir::Hidden)) {
        bool isNumber = false;
        const qint64 pid = name.mid(prefix.size()).section(u'-', 0, 0).toLongLong(&isNumber);
        if (!isNumber)
            continue;
#ifdef Q_OS_UNIX
        if (pid != QCoreApplication::applicationPid() && ::kill(pid_t(pid), 0) == 0)
            continue; // another process is building it now
#endif
        QFile::remove(folder.filePath(name));
    }
}

bool buildDatabase(const QString &path, const QString &adminPassword, QString *error)
{
    // The slow password hash comes first, outside of any transaction.
    const QString hash = hashPassword(adminPassword);
    if (hash.isEmpty()) {
        if (error)
            *error = u"the password cannot be hashed"_s;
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
        ok = ok && Db::exec(db, u"insert into sysuser(YHBH,YHMC,YHMM,BZ,SFYX,BMBH) values(?,?,?,?,?,?)"_s,
                            {u"admin"_s, u"系统管理员"_s, hash, QString(), 1, QString()}, error);
        ok = ok && tx.commit(error);
        // Everything into the one file before it is moved into place.
        ok = ok && Db::checkpoint(db, error);
    }
    Db::closeConnection(name);
    return ok;
}

// True when path is an SQLite file that holds no table at all (or no byte).
bool isEmptyDatabase(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    if (info.size() == 0)
        return true;
    const QString name = u"qindral-probe-"_s + QString::number(quintptr(&path), 16);
    if (!Db::openConnection(name, path, nullptr))
        return false;
    bool ok = false;
    const int tables = Db::scalar(QSqlDatabase::database(name, false),
                                  u"select count(*) from sqlite_master where type='table'"_s, {}, &ok)
                           .toInt();
    Db::closeConnection(name);
    return ok && tables == 0;
}

} // namespace

bool createProgramDatabase(const QString &path, const QString &adminPassword, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = u"the database file exists already: "_s + path;
        return false;
    }
    const QFileInfo info(path);
    if (!makeDatabaseFolder(info.absolutePath())) {
        if (error)
            *error = u"cannot create folder "_s + info.absolutePath();
        return false;
    }
    removeAbandonedBuilds(path);
    const QString building = path + u".new-"_s + QString::number(QCoreApplication::applicationPid());
    removeWithSideFiles(building);
    bool ok = buildDatabase(building, adminPassword, error);
    if (ok) {
        QFile::setPermissions(building, QFile::ReadOwner | QFile::WriteOwner);
        // No replacing: a database that appeared meanwhile is kept.
        ok = QFile::rename(building, path);
        if (!ok && error)
            *error = u"cannot move the new database into place: "_s + path;
    }
    removeWithSideFiles(building);
    if (ok)
        syncFolder(info.absolutePath());
    return ok;
}

bool ensureProgramDatabase(const QString &path, const QString &adminPassword, QString *notice, QString *error)
{
    if (notice)
        notice->clear();
    if (QFileInfo::exists(path)) {
        if (!isEmptyDatabase(path))
            return true;
        const QString aside = path + u".broken-"_s + QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s);
        if (!QFile::rename(path, aside)) {
            if (error)
                *error = u"cannot rename the incomplete database "_s + path;
            return false;
        }
        for (const QString &suffix : sideFileSuffixes())
            QFile::rename(path + suffix, aside + suffix);
        if (notice)
            *notice = u"数据库文件不完整（没有数据表），已改名为"_s + QFileInfo(aside).fileName() +
                      u"保存，并重新建立了数据库。"_s;
    }
    return createProgramDatabase(path, adminPassword, error);
}

namespace {

// Gives an empty server database the whole schema and the administrator
// account, in one transaction; a database that has the table sysuser is left
// as it is.
bool prepareServerDatabase(const DatabaseSettings &settings, const QString &adminPassword, QString *error)
{
    const QString name = u"qindral-create-"_s + QString::number(quintptr(&settings), 16);
    bool ok = Db::openConnection(name, settings, error);
    if (ok) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        Transaction tx(db);
        ok = tx.isActive();
        if (!ok && error)
            *error = tx.error();
        bool known = false;
        const bool exists = ok && Db::tableExists(db, u"sysuser"_s, &known);
        ok = ok && known;
        if (ok && !exists) {
            const QString hash = hashPassword(adminPassword);
            QStringList statements;
            for (const QString &sql : Schema::creationStatements())
                statements.append(Db::schemaStatement(DatabaseEngine::PostgreSQL, sql));
            statements += Db::extraSchemaStatements(DatabaseEngine::PostgreSQL);
            for (const QString &sql : statements) {
                if (!ok)
                    break;
                ok = Db::exec(db, sql, {}, error);
            }
            ok = ok && !hash.isEmpty() &&
                 Db::exec(db, u"insert into sysuser(YHBH,YHMC,YHMM,BZ,SFYX,BMBH) values(?,?,?,?,?,?)"_s,
                          {u"admin"_s, u"系统管理员"_s, hash, QString(), 1, QString()}, error);
        }
        ok = ok && tx.commit(error);
    }
    Db::closeConnection(name);
    return ok;
}

} // namespace

DatabaseSettings sessionDatabaseSettings(const Session &session)
{
    return readDatabaseSettings(session.paths.localParamsFile, session.paths.databaseFile());
}

QString serverConnectionString(const DatabaseSettings &s)
{
    // The values are percent-encoded, so that no ';' or quote of them can end a field.
    auto enc = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    return u"Provider=PostgreSQL;Host="_s + enc(s.host) + u";Port="_s + QString::number(s.port) + u";Database="_s +
           enc(s.name) + u";User ID="_s + enc(s.user) + u";Password="_s + enc(s.password);
}

DatabaseSettings settingsOfConnectionString(const QString &connectionString)
{
    DatabaseSettings s;
    if (!connectionString.startsWith(u"Provider=PostgreSQL;"_s)) {
        s.path = databasePathOf(connectionString);
        return s;
    }
    s.engine = DatabaseEngine::PostgreSQL;
    for (const QString &field : connectionString.split(u';')) {
        const QString key = field.section(u'=', 0, 0);
        const QString value = QUrl::fromPercentEncoding(field.section(u'=', 1).toLatin1());
        if (key == u"Host")
            s.host = value;
        else if (key == u"Port")
            s.port = value.toInt();
        else if (key == u"Database")
            s.name = value;
        else if (key == u"User ID")
            s.user = value;
        else if (key == u"Password")
            s.password = value;
    }
    return s;
}

bool ensureDatabase(const DatabaseSettings &settings, const QString &adminPassword, QString *notice, QString *error)
{
    if (!settings.isServer())
        return ensureProgramDatabase(settings.path, adminPassword, notice, error);
    if (notice)
        notice->clear();
    return prepareServerDatabase(settings, adminPassword, error);
}

bool ensureSessionDatabase(const Session &session, QString *notice, QString *error)
{
    // An interrupted restore is finished or undone before the database is touched.
    const RestoreRepair repaired = repairInterruptedRestore(session.paths.programFolder);
    if (!repaired.ok) {
        if (error)
            *error = repaired.message;
        return false;
    }
    const DatabaseSettings settings = sessionDatabaseSettings(session);
    if (!settings.isServer() && QFileInfo(settings.path).size() == 0) {
        if (const QString elsewhere = dataKeptElsewhere(session.paths.programFolder); !elsewhere.isEmpty()) {
            if (error)
                *error = elsewhere;
            return false;
        }
    }
    const bool ok = ensureDatabase(settings, session.initialPassword(), notice, error);
    if (notice && !repaired.message.isEmpty())
        *notice = notice->isEmpty() ? repaired.message : repaired.message + u'\n' + *notice;
    return ok;
}

bool openSharedConnection(Session &session, QString *error)
{
    const DatabaseSettings settings = sessionDatabaseSettings(session);
    const QString connection = settings.isServer()
                                   ? serverConnectionString(settings)
                                   : buildConnectionString(settings.path, session.localSettings.dbPassword);
    if (!Db::openConnection(session.connection.name(), settings, error))
        return false;
    session.connection.connectionString = connection;
    return true;
}

bool openProgramDatabase(Session &session, QString *error)
{
    if (!ensureSessionDatabase(session, nullptr, error))
        return false;
    if (!openSharedConnection(session, error))
        return false;
    if (session.unit.schemaVersion != session.softVersion) {
        upgradeSchema(session.database(), session.paths.unitInfoFile(), session.softVersion);
        session.unit.schemaVersion = session.softVersion;
    } else {
        ensureIndexes(session.database());
    }
    return true;
}
