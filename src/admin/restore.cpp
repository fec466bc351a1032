#include "admin/restore.h"

#include "admin/backup.h"
#include "admin/hashedcopy.h"
#include "admin/serverdump.h"
#include "core/clock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

RestoreResult failure(const QString &folder, const QString &reason)
{
    return {false, false, folder, reason};
}

// Files of the restored folders that never go into the program folder: the
// database's journal files and a server database's dump.
bool leftOut(const QString &relative)
{
    return isDatabaseJournal(relative) || relative == serverDumpFileName();
}

// Gives prepared every file and folder below current that it lacks, leaving
// out the database's journal files. Files are hard-linked where the file
// system allows (current is only renamed aside, never written, so both names
// keep the same bytes), else copied. Empty when done, else the reason.
QString addWhatIsMissing(const QString &current, const QString &prepared, const QString &prefix)
{
    QDirIterator it(current, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = QDir(current).relativeFilePath(info.absoluteFilePath());
        const QString target = prepared + u'/' + relative;
        if (leftOut(prefix + relative))
            continue;
        if (info.isSymLink()) {
            if (!QFileInfo::exists(target) && !QFile::link(info.symLinkTarget(), target))
                return u"无法复制链接：%1"_s.arg(prefix + relative);
        } else if (info.isDir()) {
            if (!QDir().mkpath(target))
                return u"无法创建文件夹：%1"_s.arg(target);
        } else if (!QFileInfo::exists(target)) {
            if (!QDir().mkpath(QFileInfo(target).absolutePath()))
                return u"无法创建文件夹：%1"_s.arg(QFileInfo(target).absolutePath());
            if (::link(QFile::encodeName(info.absoluteFilePath()).constData(), QFile::encodeName(target).constData()) ==
                0)
                continue;
            if (!QFile::copy(info.absoluteFilePath(), target))
                return u"无法复制文件：%1"_s.arg(prefix + relative);
            if (QFileInfo(target).size() != info.size())
                return u"文件复制不完整：%1"_s.arg(prefix + relative);
        }
    }
    return {};
}

} // namespace

QStringList restoredFolders()
{
    return {u"sys"_s, u"data"_s, u"法律法规"_s, u"视频照片"_s, u"提问模板"_s, u"呈报模板"_s, u"导出模板"_s};
}

RestoreResult restoreProgramFolder(const QString &programFolder, const QString &backupFolder,
                                   const RestoreProgressHandler &progress, const DatabaseSettings &database)
{
    RestoreProgress state;
    bool cancelled = false;
    const auto report = [&] {
        cancelled = cancelled || (progress && !progress(state));
        return !cancelled;
    };
    const RestoreResult stopped{false, true, {}, {}};
    const QString source = QFileInfo(backupFolder).absoluteFilePath();
    if (backupFolder.trimmed().isEmpty() || !QFileInfo(source).isDir())
        return failure(backupFolder, u"备份文件夹不存在"_s);

    // 1. The backup as a whole is checked before anything is touched.
    QList<QPair<QString, QString>> listed;
    QString error;
    if (!readBackupChecksums(source, &listed, &error))
        return failure(backupFolder, error);
    QHash<QString, QString> digests;
    for (const auto &[relative, digest] : std::as_const(listed))
        digests.insert(relative, digest);
    // The server database comes back from its dump, an SQLite one with its folder.
    const QString dump = source + u'/' + serverDumpFileName();
    if (database.isServer() && !digests.contains(serverDumpFileName()))
        return failure(backupFolder, u"此备份不含服务器数据库的数据（是本地数据库的备份），不能恢复到服务器数据库"_s);
    if (!database.isServer() && digests.contains(serverDumpFileName()))
        return failure(backupFolder, u"此备份是服务器数据库的备份，本机使用本地数据库，不能恢复"_s);
    if (database.isServer() && !QFileInfo(dump).isFile())
        return failure(u"data"_s, u"备份中缺少服务器数据库文件：%1"_s.arg(serverDumpFileName()));
    if (const QString why = database.isServer() ? restoreToolMissing() : QString(); !why.isEmpty())
        return failure(backupFolder, why);
    // The folders to put back: a folder that held no file when the backup was
    // made may be absent from it, and then there is nothing to put back.
    for (const auto &[relative, digest] : std::as_const(listed)) {
        const QString folder = relative.section(u'/', 0, 0);
        if (relative.contains(u'/') && restoredFolders().contains(folder) && !leftOut(relative)) {
            ++state.filesTotal;
            state.bytesTotal += QFileInfo(source + u'/' + relative).size();
        }
    }
    if (!report())
        return stopped;
    QStringList folders;
    for (const QString &folder : restoredFolders()) {
        const QString from = source + u'/' + folder;
        if (!QFileInfo(from).isDir()) {
            const bool hadFiles = std::any_of(listed.cbegin(), listed.cend(),
                                              [&](const auto &e) { return e.first.startsWith(folder + u'/'); });
            if (hadFiles)
                return failure(folder, u"备份中缺少此文件夹"_s);
            continue;
        }
        folders.append(folder);
        for (const auto &[relative, digest] : std::as_const(listed)) {
            if (relative.startsWith(folder + u'/') && !QFileInfo(source + u'/' + relative).isFile())
                return failure(folder, u"备份中缺少文件：%1"_s.arg(relative));
        }
        QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(source).relativeFilePath(it.next());
            if (!digests.contains(relative) && !isDatabaseJournal(relative))
                return failure(folder, u"文件不在校验清单中：%1"_s.arg(relative));
        }
    }

    // 2. Each folder is prepared beside the current one: the backup's files
    // are read once, checked against their listed digests while they are
    // copied, and nothing is replaced unless every one matches.
    const QString home = QFileInfo(programFolder).absoluteFilePath();
    const QString stamp = backupStamp(Clock::now());
    const QString preparedSuffix = u".restoring-"_s + stamp;
    const QString asideSuffix = u".before-restore-"_s + stamp;
    auto removePrepared = [&] {
        for (const QString &folder : folders)
            QDir(home + u'/' + folder + preparedSuffix).removeRecursively();
    };
    QList<HashedCopy> files;
    QList<qsizetype> firstFileOf; // folder index -> index of its first file in files
    for (const QString &folder : std::as_const(folders)) {
        firstFileOf.append(files.size());
        const QString from = source + u'/' + folder;
        const QString prepared = home + u'/' + folder + preparedSuffix;
        if (!QDir().mkpath(prepared)) {
            removePrepared();
            return failure(folder, u"无法创建文件夹：%1"_s.arg(prepared));
        }
        QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            const QString relative = QDir(from).relativeFilePath(info.absoluteFilePath());
            const QString target = prepared + u'/' + relative;
            QString why;
            if (leftOut(folder + u'/' + relative))
                continue;
            if (info.isSymLink()) {
                if (!QFile::link(info.symLinkTarget(), target))
                    why = u"无法复制链接：%1"_s.arg(folder + u'/' + relative);
            } else if (info.isDir()) {
                if (!QDir().mkpath(target))
                    why = u"无法创建文件夹：%1"_s.arg(target);
            } else if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
                why = u"无法创建文件夹：%1"_s.arg(QFileInfo(target).absolutePath());
            } else {
                files.append({info.absoluteFilePath(), target, folder + u'/' + relative, info.size(), {}, 0, {}});
            }
            if (!why.isEmpty()) {
                removePrepared();
                return failure(folder, why);
            }
        }
    }
    firstFileOf.append(files.size());
    const auto folderOf = [&](qsizetype file) {
        qsizetype f = 0;
        while (firstFileOf[f + 1] <= file)
            ++f;
        return folders[f];
    };

    // The database is checked meanwhile, and the server database's dump hashed.
    const QString sqliteFile = source + u"/data/local.db"_s;
    QString databaseProblem;
    QString dumpDigest;
    std::thread databaseCheck([&] {
        if (QFileInfo(sqliteFile).isFile())
            databaseProblem = databaseIntegrityProblem(sqliteFile);
        if (database.isServer())
            dumpDigest = fileSha256(dump);
    });
    const bool copiedAll = copyFilesHashed(files, [&](qint64 filesDone, qint64 bytesDone) {
        state.filesDone = filesDone;
        state.bytesDone = bytesDone;
        return report();
    });
    databaseCheck.join();
    if (!copiedAll) {
        removePrepared();
        for (qsizetype i = 0; i < files.size(); ++i)
            if (!files[i].error.isEmpty())
                return failure(folderOf(i), files[i].error);
        return stopped;
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (files[i].digest != digests.value(files[i].relative)) {
            removePrepared();
            return failure(folderOf(i), u"文件已损坏（校验值不符）：%1"_s.arg(files[i].relative));
        }
    }
    if (!databaseProblem.isEmpty()) {
        removePrepared();
        return failure(u"data"_s, u"数据库检查未通过：%1"_s.arg(databaseProblem));
    }
    if (database.isServer()) {
        QString problem;
        if (dumpDigest != digests.value(serverDumpFileName()))
            problem = u"服务器数据库备份文件已损坏（校验值不符）：%1"_s.arg(serverDumpFileName());
        else
            problem = serverDumpProblem(dump);
        if (!problem.isEmpty()) {
            removePrepared();
            return failure(u"data"_s, problem);
        }
    }

    // What the backup does not have stays as it is now.
    state.stage = RestoreProgress::Stage::Copying;
    state.filesDone = 0;
    state.bytesDone = 0;
    for (qsizetype f = 0; f < folders.size(); ++f) {
        const QString &folder = folders[f];
        const QString current = home + u'/' + folder;
        if (QFileInfo(current).isDir()) {
            const QString why = addWhatIsMissing(current, current + preparedSuffix, folder + u'/');
            if (!why.isEmpty()) {
                removePrepared();
                return failure(folder, why);
            }
        }
        for (qsizetype i = firstFileOf[f]; i < firstFileOf[f + 1]; ++i) {
            ++state.filesDone;
            state.bytesDone += files[i].size;
        }
        if (!report()) {
            removePrepared();
            return stopped;
        }
    }
    // The prepared folders are on the disk before they take the current ones' places.
    if (const QString why = syncFileSystemOf(home); !why.isEmpty()) {
        removePrepared();
        return failure(backupFolder, u"无法写入程序文件夹：%1（%2）"_s.arg(home, why));
    }

    // 3. The current folders are set aside and the prepared ones take their
    // places; any failed rename puts everything back.
    QStringList swapped;
    const auto putBack = [&] {
        for (auto it = swapped.crbegin(); it != swapped.crend(); ++it) {
            const QString back = home + u'/' + *it;
            QDir(back).removeRecursively();
            QDir().rename(back + asideSuffix, back);
        }
        removePrepared();
    };
    for (const QString &folder : folders) {
        const QString current = home + u'/' + folder;
        const QString aside = current + asideSuffix;
        const bool hadCurrent = QFileInfo::exists(current);
        bool ok = !hadCurrent || QDir().rename(current, aside);
        if (ok && !QDir().rename(current + preparedSuffix, current)) {
            if (hadCurrent)
                QDir().rename(aside, current);
            ok = false;
        }
        if (!ok) {
            putBack();
            return failure(folder, u"无法替换文件夹：%1"_s.arg(current));
        }
        swapped.append(folder);
    }

    // 4. The server database last: its restore is one transaction, and the
    // folders, still beside their old selves, go back when it fails. (A
    // failure of the renames above therefore never touches the database.)
    if (database.isServer()) {
        state.stage = RestoreProgress::Stage::Database;
        if (progress)
            progress(state);
        const ToolResult restored = restoreServerDatabase(database, dump);
        if (restored.status != ToolResult::Status::Done) {
            putBack();
            return failure(u"data"_s, restored.error);
        }
    }
    syncFileSystemOf(home);
    for (const QString &folder : folders) {
        const QString aside = home + u'/' + folder + asideSuffix;
        QDir(aside).removeRecursively();
    }
    return {true, false, {}, {}};
}
