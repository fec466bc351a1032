#include "admin/backup.h"

#include "admin/hashedcopy.h"
#include "admin/serverdump.h"
#include "core/checksumlist.h"
#include "core/gbkcodec.h"
#include "core/restorejournal.h"
#include "core/startuprepair.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kChunkBytes = 4 * 1024 * 1024;
const QString kDatabase = u"data/local.db"_s;

struct DigestFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

// SHA-256 fed in pieces.
class Sha256
{
public:
    Sha256() : m_ctx(EVP_MD_CTX_new()) { m_ok = m_ctx && EVP_DigestInit_ex(m_ctx.get(), EVP_sha256(), nullptr) == 1; }
    void add(const char *data, qint64 size) { m_ok = m_ok && EVP_DigestUpdate(m_ctx.get(), data, size_t(size)) == 1; }
    // Lowercase hex; empty when OpenSSL failed.
    QString hex()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_ctx.get(), digest, &length) != 1)
            return {};
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
    }

private:
    std::unique_ptr<EVP_MD_CTX, DigestFree> m_ctx;
    bool m_ok = false;
};

// Pages copied between two progress reports (1 MB at SQLite's usual page size).
constexpr int kPagesPerStep = 256;

// A connection of SQLite's own C interface, closed when it goes.
struct SqliteFile
{
    sqlite3 *db = nullptr;
    ~SqliteFile() { sqlite3_close_v2(db); }
    bool open(const QString &path, int flags, QString *why)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) == SQLITE_OK)
            return true;
        *why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : u"无法打开数据库"_s;
        return false;
    }
    bool exec(const char *sql, QString *why)
    {
        char *message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        if (why)
            *why = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(message);
        return false;
    }
};

struct Entry
{
    enum class Kind { Folder, File };
    Kind kind;
    QString relative;
    qint64 size = 0;
    QString from; // the file read (the target of a link), absolute
};

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

bool makeOwnerFolder(const QString &path)
{
    return QDir().mkpath(path) && QFile::setPermissions(path, kOwnerOnly);
}

// What an interrupted restore or a running one leaves in the program folder
// ("data.restoring-<stamp>", "data.before-restore-<stamp>", its journal), and
// the journals: never part of a backup.
bool isLeftOver(const QString &topName)
{
    if (topName == RestoreJournal::fileName() || topName == RestoreJournal::fileName() + u".new"_s ||
        topName == BackupJournal::fileName())
        return true;
    for (const QString &mark : {u".restoring-"_s, u".before-restore-"_s, u".interrupted-"_s}) {
        const qsizetype at = topName.lastIndexOf(mark);
        const QString stamp = at > 0 ? topName.mid(at + mark.size()) : QString();
        if (!stamp.isEmpty() && std::all_of(stamp.cbegin(), stamp.cend(), [](QChar c) { return c.isDigit(); }))
            return true;
    }
    return false;
}

// The journal files of the database lie beside it and are never copied: the
// database is copied through SQLite, which takes what they hold. A server
// database's dump belongs to backup copies only.
bool isDatabaseFile(const QString &relative)
{
    return relative == kDatabase || isDatabaseJournal(relative) || relative == serverDumpFileName();
}

bool isInside(const QString &folder, const QString &parent)
{
    return folder == parent || folder.startsWith(parent.endsWith(u'/') ? parent : parent + u'/');
}

// Copies the database file from into to through SQLite's online backup, a few
// pages at a time; progress gets the bytes copied so far and the database's
// size, and cancels the copy by answering false. The source is read inside one read transaction: the copy
// is its last committed state, whatever another connection is writing
// meanwhile. Empty when done or cancelled, else the reason.
QString copyDatabaseFile(const QString &from, const QString &to, const std::function<bool(qint64, qint64)> &progress)
{
    SqliteFile source, target;
    QString why;
    if (!source.open(from, SQLITE_OPEN_READONLY, &why) ||
        !target.open(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &why))
        return why;
    sqlite3_busy_timeout(source.db, 10000);
    // Pages are read from the mapped file rather than one system call each.
    source.exec("pragma mmap_size=2147418112", nullptr);
    // The copy is a new file that is removed if anything fails, and the whole
    // backup is synced once at its end: no journal and no sync per step.
    if (!target.exec("pragma journal_mode=off", &why) || !target.exec("pragma synchronous=off", &why))
        return why;
    if (!source.exec("begin", &why) || !source.exec("select count(*) from sqlite_master", &why))
        return why;
    sqlite3_backup *backup = sqlite3_backup_init(target.db, "main", source.db, "main");
    if (!backup)
        return QString::fromUtf8(sqlite3_errmsg(target.db));
    qint64 pageSize = 4096;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(source.db, "pragma page_size", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        pageSize = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    int rc = SQLITE_OK;
    int busy = 0;
    bool cancelled = false;
    while (rc == SQLITE_OK || ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && busy < 200)) {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            ++busy;
            sqlite3_sleep(50);
        }
        const int total = sqlite3_backup_pagecount(backup);
        const int left = sqlite3_backup_remaining(backup);
        if (!progress(pageSize * (total - left), pageSize * total)) {
            cancelled = true;
            break;
        }
        if (rc == SQLITE_DONE)
            break;
    }
    sqlite3_backup_finish(backup);
    source.exec("rollback", nullptr);
    if (cancelled)
        return {};
    // The copy is a single file: it takes no write-ahead log along.
    if (rc == SQLITE_DONE)
        return target.exec("pragma journal_mode=delete", &why) ? QString() : why;
    return QString::fromUtf8(sqlite3_errstr(rc));
}

class BackupRun
{
public:
    BackupRun(const QString &source, const QString &target, const BackupProgressHandler &progress,
              const DatabaseSettings &database)
        : m_source(source), m_target(target), m_progress(progress), m_database(database)
    {
    }

    // False with m_error set, or with m_cancelled.
    bool run();

    QString m_error;
    bool m_cancelled = false;
    BackupProgress m_state;

private:
    bool report()
    {
        if (m_progress && !m_progress(m_state))
            m_cancelled = true;
        return !m_cancelled;
    }
    bool fail(const QString &reason)
    {
        m_error = reason;
        return false;
    }
    bool scan();
    bool scanFolder(const QString &folder, const QString &prefix);
    bool addEntry(const QFileInfo &info, const QString &relative);
    bool copyDatabase();
    bool dumpServerDatabase();
    bool copyFiles();
    bool writeChecksums();

    QString m_source;
    QString m_target;
    const BackupProgressHandler &m_progress;
    const DatabaseSettings &m_database;

public:
    QStringList m_notes; // what the backup log of the copy says besides the files

private:
    QList<Entry> m_entries;
    bool m_hasDatabase = false;
    qint64 m_databaseSize = 0;
    QList<QPair<QString, QString>> m_checksums; // relative path, hex digest
    // The database copy's check and digest, taken while the other files are copied.
    std::thread m_databaseCheck;
    QString m_databaseProblem;
    QString m_databaseDigest;
};

// One entry of the program folder. A link is followed: a folder of the
// program folder that is a link (to a data disk) is backed up with what it
// holds, a link to a file with the file's bytes; a link to a folder further
// down is refused (it may lead anywhere, even to a folder above it).
bool BackupRun::addEntry(const QFileInfo &info, const QString &relative)
{
    if (isDatabaseFile(relative)) {
        if (relative == kDatabase && info.isFile()) {
            m_hasDatabase = true;
            m_databaseSize = info.size();
        }
        return true;
    }
    if (!info.isSymLink()) {
        if (info.isDir())
            m_entries.append({Entry::Kind::Folder, relative, 0, {}});
        else
            m_entries.append({Entry::Kind::File, relative, info.size(), info.absoluteFilePath()});
        return true;
    }
    const QFileInfo target(info.canonicalFilePath());
    if (info.canonicalFilePath().isEmpty() || !target.exists()) {
        m_notes.append(u"链接 %1 指向的 %2 不存在，未备份"_s.arg(relative, info.symLinkTarget()));
        return true;
    }
    if (target.isDir() && relative.contains(u'/'))
        return fail(u"%1 是指向文件夹 %2 的链接，备份不能跟随此链接，请把它换成文件夹后再备份"_s.arg(
            relative, target.absoluteFilePath()));
    if (target.isDir()) {
        m_notes.append(u"文件夹 %1 是指向 %2 的链接，已备份其中的文件"_s.arg(relative, target.absoluteFilePath()));
        m_entries.append({Entry::Kind::Folder, relative, 0, {}});
        return scanFolder(target.absoluteFilePath(), relative + u'/');
    }
    m_notes.append(u"文件 %1 是指向 %2 的链接，已备份其内容"_s.arg(relative, target.absoluteFilePath()));
    m_entries.append({Entry::Kind::File, relative, target.size(), target.absoluteFilePath()});
    return true;
}

bool BackupRun::scanFolder(const QString &folder, const QString &prefix)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!addEntry(it.fileInfo(), prefix + QDir(folder).relativeFilePath(it.filePath())))
            return false;
    }
    return true;
}

bool BackupRun::scan()
{
    const QFileInfoList top =
        QDir(m_source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &info : top) {
        if (isLeftOver(info.fileName()))
            continue;
        if (!addEntry(info, info.fileName()))
            return false;
        if (info.isDir() && !info.isSymLink() && !scanFolder(info.absoluteFilePath(), info.fileName() + u'/'))
            return false;
    }
    m_state.filesTotal = (m_hasDatabase ? 1 : 0) + (m_database.isServer() ? 1 : 0);
    m_state.bytesTotal = m_databaseSize;
    for (const Entry &e : std::as_const(m_entries)) {
        if (e.kind == Entry::Kind::Folder)
            continue;
        ++m_state.filesTotal;
        m_state.bytesTotal += e.size;
    }
    return report();
}

bool BackupRun::copyDatabase()
{
    const QString from = m_source + u'/' + kDatabase;
    const QString to = m_target + u'/' + kDatabase;
    if (!makeOwnerFolder(QFileInfo(to).absolutePath()))
        return fail(u"无法创建文件夹：%1"_s.arg(QFileInfo(to).absolutePath()));

    // The progress of the copy counts towards the database's share.
    // The database holds what its journal holds too: its share of the total
    // is its size as SQLite counts it.
    const qint64 before = m_state.bytesDone;
    bool cancelled = false;
    QString why = copyDatabaseFile(from, to, [&](qint64 done, qint64 size) {
        m_state.bytesTotal += size - m_databaseSize;
        m_databaseSize = size;
        m_state.bytesDone = before + done;
        cancelled = !report();
        return !cancelled;
    });
    m_state.bytesDone = before + m_databaseSize;
    if (cancelled)
        return false;
    if (!why.isEmpty())
        return fail(u"数据库备份失败：%1（%2）"_s.arg(kDatabase, why));
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);

    // The copy must be a sound database on its own; it is checked and hashed
    // beside the copy of the other files.
    m_databaseCheck = std::thread([this, to] {
        m_databaseProblem = databaseIntegrityProblem(to);
        if (m_databaseProblem.isEmpty())
            m_databaseDigest = fileSha256(to);
    });
    return true;
}

bool BackupRun::dumpServerDatabase()
{
    const QString to = m_target + u'/' + serverDumpFileName();
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return fail(u"无法创建文件夹：%1"_s.arg(QFileInfo(to).absolutePath()));
    // One step of the count: its bytes are known once it is written.
    m_state.serverDatabase = true;
    if (!report())
        return false;
    const ToolResult dumped = ::dumpServerDatabase(m_database, to, [this] { return report(); });
    m_state.serverDatabase = false;
    if (dumped.status == ToolResult::Status::Cancelled) {
        m_cancelled = true;
        return false;
    }
    if (dumped.status != ToolResult::Status::Done)
        return fail(dumped.error);
    const QString digest = fileSha256(to);
    if (digest.isEmpty())
        return fail(u"无法读取备份的服务器数据库：%1"_s.arg(to));
    m_checksums.append({serverDumpFileName(), digest});
    const qint64 size = QFileInfo(to).size();
    m_state.bytesTotal += size;
    m_state.bytesDone += size;
    ++m_state.filesDone;
    return report();
}

bool BackupRun::copyFiles()
{
    QList<HashedCopy> files;
    for (const Entry &entry : std::as_const(m_entries)) {
        const QString to = m_target + u'/' + entry.relative;
        if (entry.kind == Entry::Kind::Folder) {
            if (!makeOwnerFolder(to))
                return fail(u"无法创建文件夹：%1"_s.arg(to));
            continue;
        }
        if (!makeOwnerFolder(QFileInfo(to).absolutePath()))
            return fail(u"无法创建文件夹：%1"_s.arg(QFileInfo(to).absolutePath()));
        files.append({entry.from, to, entry.relative, entry.size, {}, 0, {}});
    }

    const qint64 filesBefore = m_state.filesDone;
    const qint64 bytesBefore = m_state.bytesDone;
    const bool copied = copyFilesHashed(files, [&](qint64 filesDone, qint64 bytesDone) {
        m_state.filesDone = filesBefore + filesDone;
        m_state.bytesDone = bytesBefore + bytesDone;
        return report();
    });
    if (!copied) {
        for (const HashedCopy &file : std::as_const(files))
            if (!file.error.isEmpty())
                return fail(file.error);
        m_cancelled = true;
        return false;
    }
    for (const HashedCopy &file : std::as_const(files)) {
        m_checksums.append({file.relative, file.digest});
        // Bytes of a file that grew or shrank since the scan count as they were read.
        m_state.bytesTotal += file.copied - file.size;
    }
    return true;
}

bool BackupRun::writeChecksums()
{
    QByteArray text;
    for (const auto &[relative, digest] : std::as_const(m_checksums))
        text += digest.toLatin1() + "  " + relative.toUtf8() + '\n';
    QString error;
    if (!Gbk::writeFileAtomically(m_target + u'/' + backupChecksumFileName(), text, &error))
        return fail(u"无法写入校验文件：%1"_s.arg(error));
    if (!m_notes.isEmpty() &&
        !Gbk::writeTextFile(m_target + u'/' + backupNotesFileName(), m_notes.join(u"\r\n"_s) + u"\r\n"_s, &error))
        return fail(u"无法写入备份说明：%1"_s.arg(error));
    return true;
}

bool BackupRun::run()
{
    if (!scan())
        return false;
    if (m_hasDatabase && !copyDatabase())
        return false;
    bool ok = !m_database.isServer() || dumpServerDatabase();
    ok = ok && copyFiles();
    if (m_databaseCheck.joinable()) {
        m_databaseCheck.join();
        if (ok && !m_databaseProblem.isEmpty())
            ok = fail(u"备份的数据库检查未通过：%1（%2）"_s.arg(kDatabase, m_databaseProblem));
        else if (ok && m_databaseDigest.isEmpty())
            ok = fail(u"无法读取备份的数据库：%1"_s.arg(m_target + u'/' + kDatabase));
        if (ok) {
            m_checksums.prepend({kDatabase, m_databaseDigest});
            ++m_state.filesDone;
            ok = report();
        }
    }
    if (!ok || !writeChecksums())
        return false;
    // The copy is complete only once it is on the disk.
    const QString why = syncFileSystemOf(m_target);
    if (!why.isEmpty())
        return fail(u"无法写入备份文件夹：%1（%2）"_s.arg(m_target, why));
    return true;
}

bool appendLogLine(const QString &programFolder, const QString &line, QString *error)
{
    const QString log = programFolder + u'/' + backupLogFileName();
    QString text;
    if (QFileInfo::exists(log)) {
        bool ok = false;
        text = Gbk::readTextFile(log, &ok);
        if (!ok) {
            *error = u"无法读取备份日志：%1"_s.arg(log);
            return false;
        }
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += u"\r\n"_s;
    }
    text += line + u"\r\n"_s;
    QString why;
    if (!Gbk::writeTextFile(log, text, &why)) {
        *error = u"无法写入备份日志：%1"_s.arg(why);
        return false;
    }
    return true;
}

} // namespace

QString backupStamp(const QDateTime &when)
{
    return when.toString(u"yyyyMMddhhmmss"_s);
}

BackupResult backupProgramFolder(const QString &programFolder, const QString &chosenFolder, const QDateTime &when,
                                 const BackupProgressHandler &progress, const DatabaseSettings &database)
{
    BackupResult result;
    const QFileInfo chosen(chosenFolder);
    if (chosenFolder.trimmed().isEmpty() || !chosen.isDir()) {
        result.status = BackupResult::Status::FolderMissing;
        return result;
    }
    const QString source = QFileInfo(programFolder).canonicalFilePath();
    const QString parent = chosen.canonicalFilePath();
    if (source.isEmpty()) {
        result.error = u"程序文件夹不存在：%1"_s.arg(programFolder);
        return result;
    }
    if (isInside(parent, source)) {
        result.status = BackupResult::Status::InsideProgramFolder;
        result.error = u"不能把数据备份到程序文件夹之内，请选择其他文件夹！"_s;
        return result;
    }

    const QString stamp = backupStamp(when);
    const QString target = parent + u'/' + stamp;
    if (QFileInfo::exists(target)) {
        result.error = u"备份文件夹已存在：%1"_s.arg(target);
        return result;
    }
    // A half copy that an earlier backup left is removed first; this one is
    // named in the journal until it is whole or removed.
    repairInterruptedBackup(source);
    BackupJournal journal;
    if (!journal.begin(source, target, &result.error))
        return result;
    if (!QDir().mkdir(target, kOwnerOnly)) {
        result.error = u"无法创建备份文件夹：%1"_s.arg(target);
        return result;
    }
    syncFolderEntries(parent);

    BackupRun run(source, target, progress, database);
    bool ok = run.run();
    // The log line names the folder as chosen, the stamp right after its separator.
    QString line = chosenFolder;
    if (!line.endsWith(u'/') && !line.endsWith(u'\\'))
        line += u'/';
    line += stamp;
    QString logError;
    if (ok && !run.m_cancelled && !appendLogLine(source, line, &logError)) {
        ok = false;
        run.m_error = logError;
    }
    if (!ok || run.m_cancelled) {
        QDir(target).removeRecursively();
        result.status = run.m_cancelled ? BackupResult::Status::Cancelled : BackupResult::Status::Failed;
        result.error = run.m_error;
        return result;
    }
    result.status = BackupResult::Status::Done;
    result.backupFolder = target;
    result.notes = run.m_notes;
    result.files = run.m_state.filesDone;
    result.bytes = run.m_state.bytesDone;
    return result;
}

bool readBackupChecksums(const QString &backupFolder, QList<QPair<QString, QString>> *entries, QString *error)
{
    QFile file(backupFolder + u'/' + backupChecksumFileName());
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"缺少校验文件：%1"_s.arg(file.fileName());
        return false;
    }
    if (!ChecksumList::parse(file.readAll(), entries)) {
        if (error)
            *error = u"校验文件格式错误：%1"_s.arg(file.fileName());
        return false;
    }
    return true;
}

bool isDatabaseJournal(const QString &relative)
{
    return relative == kDatabase + u"-wal"_s || relative == kDatabase + u"-shm"_s ||
           relative == kDatabase + u"-journal"_s;
}

QString databaseIntegrityProblem(const QString &file)
{
    SqliteFile db;
    QString why;
    if (!db.open(file, SQLITE_OPEN_READONLY, &why))
        return why;
    // The check visits pages more than once: mapped, they are read from the page cache directly.
    db.exec("pragma mmap_size=2147418112", nullptr);
    db.exec("pragma cache_size=-65536", nullptr);
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db.db, "pragma integrity_check", -1, &statement, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db.db));
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW)
        why = QString::fromUtf8(sqlite3_errmsg(db.db));
    else if (const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)); qstrcmp(text, "ok"))
        why = QString::fromUtf8(text);
    sqlite3_finalize(statement);
    return why;
}

QString fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Sha256 hash;
    QByteArray buffer(int(kChunkBytes), Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (n == 0)
            break;
        hash.add(buffer.constData(), n);
    }
    return hash.hex();
}
