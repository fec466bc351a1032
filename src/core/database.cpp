#include "core/database.h"

#include "core/dateformats.h"
#include "core/jetconnectionstring.h"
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

} // namespace

namespace Db {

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

bool createDatabaseFile(const QString &path, const QString &adminPassword, QString *error)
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

bool ensureDatabaseFile(const QString &path, const QString &adminPassword, QString *notice, QString *error)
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
    return createDatabaseFile(path, adminPassword, error);
}

bool openSharedConnection(Session &session, QString *error)
{
    const DatabaseSettings settings = sessionDatabaseSettings(session);
    const QString connection = settings.isServer()
                                   ? serverConnectionString(settings)
                                   : jetConnectionString(settings.path, session.localSettings.dbPassword);
    if (!Db::openConnection(session.connection.name(), settings, error))
        return false;
    session.connection.connectionString = connection;
    return true;
}

bool startSessionDatabase(Session &session, QString *error)
{
    if (!ensureSessionDatabase(session, nullptr, error))
        return false;
    if (!openSharedConnection(session, error))
        return false;
    bringSchemaUpToDate(session);
    return true;
}

void bringSchemaUpToDate(Session &session)
{
    if (session.unit.schemaVersion != session.softVersion)
        upgradeSchema(session.database(), session.paths.unitInfoFile(), session.softVersion);
    else
        ensureIndexes(session.database());
    session.unit.schemaVersion = session.softVersion;
}
