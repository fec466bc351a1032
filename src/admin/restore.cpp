#include "admin/restore.h"

#include "admin/backup.h"
#include "admin/hashedcopy.h"
#include "admin/serverdump.h"
#include "core/clock.h"
#include "core/restorejournal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kEverything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// Files of the restored folders that never go into the program folder: the
// database's journal files and a server database's dump.
bool leftOut(const QString &relative)
{
    return isDatabaseJournal(relative) || relative == serverDumpFileName();
}

// Hard-links from to to where the file system allows (the current folder is
// only renamed aside, never written, so both names keep the same bytes), else
// copies it. Empty when done, else the reason.
QString linkOrCopy(const QFileInfo &from, const QString &to, const QString &name)
{
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return u"无法创建文件夹：%1"_s.arg(QFileInfo(to).absolutePath());
    if (::link(QFile::encodeName(from.absoluteFilePath()).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    if (!QFile::copy(from.absoluteFilePath(), to))
        return u"无法复制文件：%1"_s.arg(name);
    if (QFileInfo(to).size() != from.size())
        return u"文件复制不完整：%1"_s.arg(name);
    QFile::setPermissions(to, QFile::permissions(to) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    return {};
}

// Gives prepared every file and folder below current that it lacks, leaving
// out the database's journal files. Empty when done, else the reason.
QString addWhatIsMissing(const QString &current, const QString &prepared, const QString &prefix)
{
    QDirIterator it(current, kEverything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = QDir(current).relativeFilePath(info.absoluteFilePath());
        const QString target = prepared + u'/' + relative;
        if (leftOut(prefix + relative) || QFileInfo(target).isSymLink() || QFileInfo::exists(target))
            continue;
        QString why;
        if (info.isSymLink()) {
            if (!QFile::link(info.symLinkTarget(), target))
                why = u"无法复制链接：%1"_s.arg(prefix + relative);
        } else if (info.isDir()) {
            if (!QDir().mkpath(target))
                why = u"无法创建文件夹：%1"_s.arg(target);
        } else {
            why = linkOrCopy(info, target, prefix + relative);
        }
        if (!why.isEmpty())
            return why;
    }
    return {};
}

// Where a folder of the program folder is replaced: the folder a link there
// points to (on a data disk), else the folder itself.
QString locationOf(const QString &home, const QString &folder)
{
    const QFileInfo info(home + u'/' + folder);
    if (info.isSymLink() && QFileInfo(info.canonicalFilePath()).isDir())
        return info.canonicalFilePath();
    return info.absoluteFilePath();
}

class RestoreRun
{
public:
    RestoreRun(const QString &home, const QString &source, const RestoreProgressHandler &progress,
               const DatabaseSettings &database)
        : m_home(home), m_source(source), m_progress(progress), m_database(database)
    {
    }
    RestoreResult run();

private:
    bool report()
    {
        m_cancelled = m_cancelled || (m_progress && !m_progress(m_state));
        return !m_cancelled;
    }
    bool fail(const QString &folder, const QString &reason)
    {
        m_failure = {false, false, folder, reason};
        return false;
    }
    bool step(const QString &name);

    bool check();
    bool checkServer();
    bool checkFolder(const QString &folder);
    bool prepare();
    bool prepareFolder(qsizetype index);
    bool verify();
    bool complete();
    bool swap();
    bool restoreServer();
    bool clean();

    QString m_home;
    QString m_source;
    const RestoreProgressHandler &m_progress;
    const DatabaseSettings &m_database;
    RestoreProgress m_state;
    bool m_cancelled = false;
    RestoreResult m_failure;

    QList<QPair<QString, QString>> m_listed; // relative path, digest, as backup.sha256 lists them
    QHash<QString, QString> m_digests;
    QStringList m_folders; // the restored folders the backup has
    QString m_stamp;
    RestoreJournal m_journal;
    QList<HashedCopy> m_files;
    QList<qsizetype> m_firstFileOf; // folder index -> index of its first file in m_files, and the end
};

bool RestoreRun::step(const QString &name)
{
    QString error;
    if (!m_journal.step(name, &error))
        return fail(m_source, error);
    ++m_state.steps;
    if (m_progress)
        m_progress(m_state); // not heeded: the swap is not cancelled half-way
    return true;
}

bool RestoreRun::checkServer()
{
    const bool hasDump = m_digests.contains(serverDumpFileName());
    if (m_database.isServer() && !hasDump)
        return fail(m_source, u"此备份不含服务器数据库的数据（是本地数据库的备份），不能恢复到服务器数据库"_s);
    if (!m_database.isServer() && hasDump)
        return fail(m_source, u"此备份是服务器数据库的备份，本机使用本地数据库，不能恢复"_s);
    if (!m_database.isServer())
        return true;
    if (!QFileInfo(m_source + u'/' + serverDumpFileName()).isFile() ||
        QFileInfo(m_source + u'/' + serverDumpFileName()).isSymLink())
        return fail(u"data"_s, u"备份中缺少服务器数据库文件：%1"_s.arg(serverDumpFileName()));
    if (const QString why = restoreToolMissing(); !why.isEmpty())
        return fail(m_source, why);
    return true;
}

// A folder of the backup: every listed file there, nothing unlisted, no link.
bool RestoreRun::checkFolder(const QString &folder)
{
    const QString from = m_source + u'/' + folder;
    const QFileInfo info(from);
    if (info.isSymLink())
        return fail(folder, u"备份中含有链接，不能恢复：%1"_s.arg(folder));
    if (!info.isDir()) {
        const bool hadFiles = std::any_of(m_listed.cbegin(), m_listed.cend(),
                                          [&](const auto &e) { return e.first.startsWith(folder + u'/'); });
        return !hadFiles || fail(folder, u"备份中缺少此文件夹"_s);
    }
    m_folders.append(folder);
    for (const auto &[relative, digest] : std::as_const(m_listed)) {
        const QFileInfo file(m_source + u'/' + relative);
        if (!relative.startsWith(folder + u'/'))
            continue;
        if (file.isSymLink())
            return fail(folder, u"备份中含有链接，不能恢复：%1"_s.arg(relative));
        if (!file.isFile())
            return fail(folder, u"备份中缺少文件：%1"_s.arg(relative));
    }
    QDirIterator it(from, kEverything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(m_source).relativeFilePath(it.next());
        if (it.fileInfo().isSymLink())
            return fail(folder, u"备份中含有链接，不能恢复：%1"_s.arg(relative));
        if (!it.fileInfo().isDir() && !m_digests.contains(relative) && !isDatabaseJournal(relative))
            return fail(folder, u"文件不在校验清单中：%1"_s.arg(relative));
    }
    return true;
}

bool RestoreRun::check()
{
    QString error;
    if (!readBackupChecksums(m_source, &m_listed, &error))
        return fail(m_source, error);
    for (const auto &[relative, digest] : std::as_const(m_listed))
        m_digests.insert(relative, digest);
    if (!checkServer())
        return false;
    for (const auto &[relative, digest] : std::as_const(m_listed)) {
        if (relative.contains(u'/') && restoredFolders().contains(relative.section(u'/', 0, 0)) && !leftOut(relative)) {
            ++m_state.filesTotal;
            m_state.bytesTotal += QFileInfo(m_source + u'/' + relative).size();
        }
    }
    if (!report())
        return false;
    for (const QString &folder : restoredFolders())
        if (!checkFolder(folder))
            return false;
    return true;
}

bool RestoreRun::prepareFolder(qsizetype index)
{
    const QString &folder = m_folders[index];
    const QString from = m_source + u'/' + folder;
    const QString prepared = RestoreJournal::preparedPath(m_journal.state().folders[index].location, m_stamp);
    if (!QDir().mkpath(prepared))
        return fail(folder, u"无法创建文件夹：%1"_s.arg(prepared));
    QFile::setPermissions(prepared, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDirIterator it(from, kEverything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = QDir(from).relativeFilePath(info.absoluteFilePath());
        const QString target = prepared + u'/' + relative;
        if (leftOut(folder + u'/' + relative))
            continue;
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                return fail(folder, u"无法创建文件夹：%1"_s.arg(target));
        } else if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            return fail(folder, u"无法创建文件夹：%1"_s.arg(QFileInfo(target).absolutePath()));
        } else {
            m_files.append({info.absoluteFilePath(), target, folder + u'/' + relative, info.size(), {}, 0, {}});
        }
    }
    return true;
}

// The journal is written first, so that a kill from here on leaves nothing
// that the next start does not clear.
bool RestoreRun::prepare()
{
    m_stamp = backupStamp(Clock::now());
    RestoreJournal::State state;
    state.stamp = m_stamp;
    state.backup = m_source;
    state.server = m_database.isServer();
    for (const QString &folder : std::as_const(m_folders)) {
        const QString location = locationOf(m_home, folder);
        const QString current = m_home + u'/' + folder;
        state.folders.append({folder, location, QFileInfo(current).isSymLink() || QFileInfo::exists(current)});
        for (const QString &taken :
             {RestoreJournal::preparedPath(location, m_stamp), RestoreJournal::asidePath(location, m_stamp)})
            if (QFileInfo(taken).isSymLink() || QFileInfo::exists(taken))
                return fail(folder, u"无法替换文件夹：%1（%2 已存在）"_s.arg(current, taken));
    }
    QString error;
    if (!m_journal.begin(m_home, state, &error))
        return fail(m_source, error);
    for (qsizetype i = 0; i < m_folders.size(); ++i) {
        m_firstFileOf.append(m_files.size());
        if (!prepareFolder(i))
            return false;
    }
    m_firstFileOf.append(m_files.size());
    return true;
}

// The backup's files are read once, checked against their listed digests
// while they are copied, and nothing is replaced unless every one matches. The
// database is checked and the server database's dump hashed meanwhile.
bool RestoreRun::verify()
{
    const QString sqliteFile = m_source + u"/data/local.db"_s;
    const QString dump = m_source + u'/' + serverDumpFileName();
    QString databaseProblem;
    QString dumpDigest;
    std::thread databaseCheck([&] {
        if (QFileInfo(sqliteFile).isFile())
            databaseProblem = databaseIntegrityProblem(sqliteFile);
        if (m_database.isServer())
            dumpDigest = fileSha256(dump);
    });
    const bool copiedAll = copyFilesHashed(m_files, [&](qint64 filesDone, qint64 bytesDone) {
        m_state.filesDone = filesDone;
        m_state.bytesDone = bytesDone;
        return report();
    });
    databaseCheck.join();
    const auto folderOf = [&](qsizetype file) {
        qsizetype f = 0;
        while (m_firstFileOf[f + 1] <= file)
            ++f;
        return m_folders[f];
    };
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        if (!copiedAll && !m_files[i].error.isEmpty())
            return fail(folderOf(i), m_files[i].error);
        if (copiedAll && m_files[i].digest != m_digests.value(m_files[i].relative))
            return fail(folderOf(i), u"文件已损坏（校验值不符）：%1"_s.arg(m_files[i].relative));
    }
    if (!copiedAll)
        return false; // cancelled
    if (!databaseProblem.isEmpty())
        return fail(u"data"_s, u"数据库检查未通过：%1"_s.arg(databaseProblem));
    if (m_database.isServer()) {
        if (dumpDigest != m_digests.value(serverDumpFileName()))
            return fail(u"data"_s, u"服务器数据库备份文件已损坏（校验值不符）：%1"_s.arg(serverDumpFileName()));
        if (const QString problem = serverDumpProblem(dump); !problem.isEmpty())
            return fail(u"data"_s, problem);
    }
    return true;
}

// What the backup does not have stays as it is now; then everything prepared
// is on the disk before it takes the current folders' places.
bool RestoreRun::complete()
{
    m_state.stage = RestoreProgress::Stage::Copying;
    m_state.filesDone = 0;
    m_state.bytesDone = 0;
    for (qsizetype f = 0; f < m_folders.size(); ++f) {
        const RestoreJournal::Folder &folder = m_journal.state().folders[f];
        if (QFileInfo(folder.location).isDir()) {
            const QString prepared = RestoreJournal::preparedPath(folder.location, m_stamp);
            if (const QString why = addWhatIsMissing(folder.location, prepared, folder.name + u'/'); !why.isEmpty())
                return fail(folder.name, why);
        }
        for (qsizetype i = m_firstFileOf[f]; i < m_firstFileOf[f + 1]; ++i) {
            ++m_state.filesDone;
            m_state.bytesDone += m_files[i].size;
        }
        if (!report())
            return false;
    }
    QStringList synced;
    for (const RestoreJournal::Folder &folder : m_journal.state().folders) {
        const QString parent = QFileInfo(folder.location).absolutePath();
        if (synced.contains(parent))
            continue;
        synced.append(parent);
        if (const QString why = syncFileSystemOf(parent); !why.isEmpty())
            return fail(m_source, u"无法写入程序文件夹：%1（%2）"_s.arg(parent, why));
    }
    return step(RestoreJournal::prepared());
}

// The current folders are set aside and the prepared ones take their places,
// each rename on the disk and in the journal before the next.
bool RestoreRun::swap()
{
    m_state.stage = RestoreProgress::Stage::Swapping;
    for (const RestoreJournal::Folder &folder : m_journal.state().folders) {
        const QString aside = RestoreJournal::asidePath(folder.location, m_stamp);
        const QString prepared = RestoreJournal::preparedPath(folder.location, m_stamp);
        const QByteArray current = QFile::encodeName(folder.location);
        if (folder.hadCurrent) {
            if (::rename(current.constData(), QFile::encodeName(aside).constData()) != 0)
                return fail(folder.name, u"无法替换文件夹：%1"_s.arg(folder.location));
            syncFolderEntries(QFileInfo(folder.location).absolutePath());
            if (!step(RestoreJournal::aside(folder.name)))
                return false;
        }
        if (::rename(QFile::encodeName(prepared).constData(), current.constData()) != 0)
            return fail(folder.name, u"无法替换文件夹：%1"_s.arg(folder.location));
        syncFolderEntries(QFileInfo(folder.location).absolutePath());
        if (!step(RestoreJournal::placed(folder.name)))
            return false;
    }
    return step(RestoreJournal::swapped());
}

// The server database last: its restore is one transaction, and the folders,
// still beside their old selves, go back when it fails.
bool RestoreRun::restoreServer()
{
    if (!m_database.isServer())
        return true;
    if (!step(RestoreJournal::serverBegin()))
        return false;
    m_state.stage = RestoreProgress::Stage::Database;
    if (m_progress)
        m_progress(m_state);
    const ToolResult restored = restoreServerDatabase(m_database, m_source + u'/' + serverDumpFileName());
    if (restored.status != ToolResult::Status::Done)
        return fail(u"data"_s, restored.error);
    m_state.stage = RestoreProgress::Stage::Swapping;
    return step(RestoreJournal::serverDone());
}

// The restore is complete: the folders set aside go, one by one.
bool RestoreRun::clean()
{
    if (!step(RestoreJournal::done()))
        return false;
    for (const RestoreJournal::Folder &folder : m_journal.state().folders) {
        removeTreeNoFollow(RestoreJournal::asidePath(folder.location, m_stamp));
        ++m_state.steps;
        if (m_progress)
            m_progress(m_state);
    }
    QString error;
    if (!m_journal.finish(&error))
        return fail(m_source, error);
    return true;
}

RestoreResult RestoreRun::run()
{
    // Whatever was prepared or swapped goes back unless the restore completes.
    const auto undo = qScopeGuard([this] {
        QString ignored;
        if (m_journal.isOpen())
            m_journal.undo(&ignored);
    });
    const bool ok = check() && prepare() && verify() && complete() && swap() && restoreServer() && clean();
    if (ok)
        return {true, false, {}, {}};
    if (m_cancelled && m_failure.error.isEmpty())
        return {false, true, {}, {}};
    return m_failure;
}

} // namespace

QStringList restoredFolders()
{
    return {u"sys"_s, u"data"_s, u"法律法规"_s, u"视频照片"_s, u"提问模板"_s, u"呈报模板"_s, u"导出模板"_s};
}

RestoreResult restoreProgramFolder(const QString &programFolder, const QString &backupFolder,
                                   const RestoreProgressHandler &progress, const DatabaseSettings &database)
{
    const QString source = QFileInfo(backupFolder).absoluteFilePath();
    if (backupFolder.trimmed().isEmpty() || !QFileInfo(source).isDir())
        return {false, false, backupFolder, u"备份文件夹不存在"_s};
    const QString home = QFileInfo(programFolder).absoluteFilePath();
    // A restore that was interrupted is finished or undone first.
    if (const RestoreRepair repaired = repairInterruptedRestore(home); !repaired.ok)
        return {false, false, backupFolder, repaired.message};
    RestoreRun run(home, source, progress, database);
    return run.run();
}
