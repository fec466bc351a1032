#include "admin/restore.h"

#include "admin/backup.h"
#include "core/clock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

RestoreResult failure(const QString &folder, const QString &reason)
{
    return {false, false, folder, reason};
}

// Copies every file below from into to, keeping the relative paths; files that
// exist in to already and those take refuses are left out. copied is told of
// every file copied and stops the copy by answering false. Empty when done or
// stopped, else the reason.
QString copyTree(const QString &from, const QString &to, const QString &prefix,
                 const std::function<bool(const QString &relative)> &take,
                 const std::function<bool(qint64 size)> &copied = {})
{
    if (!QDir().mkpath(to))
        return u"无法创建文件夹：%1"_s.arg(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = QDir(from).relativeFilePath(info.absoluteFilePath());
        const QString target = to + u'/' + relative;
        if (!take(prefix + relative))
            continue;
        if (info.isSymLink()) {
            if (!QFileInfo::exists(target) && !QFile::link(info.symLinkTarget(), target))
                return u"无法复制链接：%1"_s.arg(prefix + relative);
        } else if (info.isDir()) {
            if (!QDir().mkpath(target))
                return u"无法创建文件夹：%1"_s.arg(target);
        } else if (!QFileInfo::exists(target)) {
            if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(info.absoluteFilePath(), target))
                return u"无法复制文件：%1"_s.arg(prefix + relative);
            if (QFileInfo(target).size() != info.size())
                return u"文件复制不完整：%1"_s.arg(prefix + relative);
            if (copied && !copied(info.size()))
                return {};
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
                                   const RestoreProgressHandler &progress)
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
    // The folders to put back: a folder that held no file when the backup was
    // made may be absent from it, and then there is nothing to put back.
    for (const auto &[relative, digest] : std::as_const(listed)) {
        const QString folder = relative.section(u'/', 0, 0);
        if (relative.contains(u'/') && restoredFolders().contains(folder) && !isDatabaseJournal(relative)) {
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
            if (!relative.startsWith(folder + u'/'))
                continue;
            const QString file = source + u'/' + relative;
            if (!QFileInfo(file).isFile())
                return failure(folder, u"备份中缺少文件：%1"_s.arg(relative));
            if (fileSha256(file) != digest)
                return failure(folder, u"文件已损坏（校验值不符）：%1"_s.arg(relative));
            ++state.filesDone;
            state.bytesDone += QFileInfo(file).size();
            if (!report())
                return stopped;
        }
        QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(source).relativeFilePath(it.next());
            if (!digests.contains(relative) && !isDatabaseJournal(relative))
                return failure(folder, u"文件不在校验清单中：%1"_s.arg(relative));
        }
    }
    const QString database = source + u"/data/local.db"_s;
    if (QFileInfo(database).isFile()) {
        const QString why = databaseIntegrityProblem(database);
        if (!why.isEmpty())
            return failure(u"data"_s, u"数据库检查未通过：%1"_s.arg(why));
    }

    // 2. Each folder is prepared beside the current one.
    const QString home = QFileInfo(programFolder).absoluteFilePath();
    const QString stamp = backupStamp(Clock::now());
    const QString preparedSuffix = u".restoring-"_s + stamp;
    const QString asideSuffix = u".before-restore-"_s + stamp;
    auto removePrepared = [&] {
        for (const QString &folder : folders)
            QDir(home + u'/' + folder + preparedSuffix).removeRecursively();
    };
    state.stage = RestoreProgress::Stage::Copying;
    state.filesDone = 0;
    state.bytesDone = 0;
    const auto copied = [&](qint64 size) {
        ++state.filesDone;
        state.bytesDone += size;
        return report();
    };
    for (const QString &folder : folders) {
        const QString prepared = home + u'/' + folder + preparedSuffix;
        const QString current = home + u'/' + folder;
        QString why = copyTree(
            source + u'/' + folder, prepared, folder + u'/',
            [](const QString &relative) { return !isDatabaseJournal(relative); }, copied);
        if (cancelled) {
            removePrepared();
            return stopped;
        }
        // What the backup does not have stays as it is now.
        if (why.isEmpty() && QFileInfo(current).isDir())
            why = copyTree(current, prepared, folder + u'/',
                           [](const QString &relative) { return !isDatabaseJournal(relative); });
        if (!why.isEmpty()) {
            removePrepared();
            return failure(folder, why);
        }
    }

    // 3. The current folders are set aside and the prepared ones take their
    // places; any failed rename puts everything back.
    QStringList swapped;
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
            for (auto it = swapped.crbegin(); it != swapped.crend(); ++it) {
                const QString back = home + u'/' + *it;
                QDir(back).removeRecursively();
                QDir().rename(back + asideSuffix, back);
            }
            removePrepared();
            return failure(folder, u"无法替换文件夹：%1"_s.arg(current));
        }
        swapped.append(folder);
    }
    for (const QString &folder : folders) {
        const QString aside = home + u'/' + folder + asideSuffix;
        QDir(aside).removeRecursively();
    }
    return {true, false, {}, {}};
}
