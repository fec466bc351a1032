#include "core/database.h"

#include "core/connectionstring.h"
#include "core/dateformats.h"
#include "core/passwordhash.h"
#include "core/schema.h"
#include "core/session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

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
        {{u"full"_s}, u"磁盘空间不足"_s},
        {{u"readonly"_s, u"read-only"_s, u"unable to open"_s, u"cannot create folder"_s},
         u"数据库文件或其所在文件夹不能读写"_s},
        {{u"not found"_s}, u"数据库文件不存在"_s},
    };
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
    if (!ensureProgramDatabase(session.paths.databaseFile(), session.initialPassword(), nullptr, error))
        return false;
    if (!openSharedConnection(session, error))
        return false;
    if (session.unit.schemaVersion != session.softVersion) {
        upgradeSchema(session.database(), session.paths.unitInfoFile(), session.softVersion);
        session.unit.schemaVersion = session.softVersion;
    }
    return true;
}
