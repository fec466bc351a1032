/*
 * Brings the program folder into order before the database is opened, and keeps the journal that
 * makes an interrupted backup recognisable. BackupJournal writes the target's path into a file and
 * holds a lock on it for as long as the backup runs; the kernel drops that lock when the process
 * dies, so a journal that can be locked at a start belongs to a backup that never ended.
 * repairProgramFolderAtStart runs the repairs in a fixed order, collects their messages and says
 * whether the program may go on.
 */
#include "core/startuprepair.h"

#include "core/databasesettings.h"
#include "core/gbkcodec.h"
#include "core/restorejournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kDatabase = u"data/local.db"_s;

// The backup copies that the backup log lists, as absolute paths.
QStringList loggedBackups(const QString &programFolder)
{
    bool ok = false;
    const QString text = Gbk::readTextFile(programFolder + u"/backuplog.txt"_s, &ok);
    QStringList out;
    if (!ok)
        return out;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        line.replace(u'\\', u'/');
        if (!line.isEmpty())
            out.append(QDir::cleanPath(QFileInfo(line).absoluteFilePath()));
    }
    return out;
}

bool isStamp(const QString &name)
{
    // Checks the shape only, 14 digits such as 20240305090700, not whether they form a real date.
    return name.size() == 14 && std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

BackupJournal::~BackupJournal()
{
    end();
}

bool BackupJournal::begin(const QString &programFolder, const QString &target, QString *error)
{
    m_path = programFolder + u'/' + fileName();
    // Opened without O_TRUNC, because the file may be the journal of a running backup: its content
    // must stay until the lock is ours.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *error = fd < 0 ? u"无法写入备份记录：%1（%2）"_s.arg(m_path, QString::fromLocal8Bit(std::strerror(errno)))
                        : u"另一个备份正在进行，请等它结束后再备份"_s;
        if (fd >= 0)
            ::close(fd);
        m_path.clear();
        return false;
    }
    const QByteArray line = target.toUtf8() + '\n';
    // The path is flushed to the disk before begin() returns, so that a power cut during the copy
    // finds a journal that names it.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, line.constData(), size_t(line.size()), 0) != line.size() ||
        ::fdatasync(fd) != 0) {
        *error = u"无法写入备份记录：%1（%2）"_s.arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        QFile::remove(m_path);
        m_path.clear();
        return false;
    }
    syncFolderEntries(programFolder);
    m_fd = fd;
    return true;
}

void BackupJournal::end()
{
    if (m_fd < 0)
        return;
    // Removed while the lock is still held. Once it is free, another backup could take over the
    // file, and the removal would then hit that backup's journal.
    QFile::remove(m_path);
    ::close(m_fd);
    m_fd = -1;
}

QString repairInterruptedBackup(const QString &programFolder)
{
    const QString path = programFolder + u'/' + BackupJournal::fileName();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) { // a backup is running
        ::close(fd);
        return {};
    }
    QFile file;
    QByteArray bytes;
    if (file.open(fd, QIODevice::ReadOnly))
        bytes = file.readAll();
    // QFile does not own a descriptor passed to open(), so fd and its lock outlive this close.
    file.close();
    // Without a line feed indexOf gives -1 and left(-1) an empty array, so a path that was written
    // only in part is not acted on.
    const QString target = QString::fromUtf8(bytes.left(bytes.indexOf('\n'))).trimmed();
    QString message;
    // Only a folder named as a backup copy is named, outside the program
    // folder, and not one that the backup log lists (a copy made whole).
    const QFileInfo info(target);
    const QString home = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    // The slashes make whole folder names compare. With the program in /srv/20240305090700/app,
    // the target /srv/20240305090700 is refused, as it contains the program folder; so is the
    // program folder itself.
    const bool removable = !target.isEmpty() && QDir::isAbsolutePath(target) && isStamp(info.fileName()) &&
                           info.isDir() && !info.isSymLink() &&
                           !QString(home + u'/').startsWith(QString(target + u'/')) &&
                           !loggedBackups(programFolder).contains(QDir::cleanPath(target));
    if (removable) {
        if (removeTreeNoFollow(target))
            message = u"上次的数据备份被中断，已删除未完成的备份：%1"_s.arg(target);
        else
            message = u"上次的数据备份被中断，未完成的备份无法删除，请手动删除：%1"_s.arg(target);
    }
    // The journal goes even when nothing could be removed, so the user is told once and not at
    // each start.
    QFile::remove(path);
    ::close(fd);
    return message;
}

QStringList privateFolders()
{
    return {u"data"_s, u"temp"_s, u"视频照片"_s, u"导出文件"_s, u"Exports"_s};
}

QStringList privateFiles(const QString &localParamsFileName)
{
    return {kDatabase,           kDatabase + u"-wal"_s,      kDatabase + u"-shm"_s,    kDatabase + u"-journal"_s,
            localParamsFileName, RestoreJournal::fileName(), BackupJournal::fileName()};
}

void mendPrivateModes(const QString &programFolder, const QString &localParamsFile)
{
    const auto mend = [](const QString &path, mode_t wanted) {
        struct stat st = {};
        const QByteArray native = QFile::encodeName(path);
        // Only paths open to group or others are changed. The owner's bits stay and wanted is
        // added: a file of 0644 becomes 0600, one of 0755 becomes 0700. Missing paths fail stat
        // and are skipped.
        if (::stat(native.constData(), &st) == 0 && (st.st_mode & 077) != 0)
            ::chmod(native.constData(), (st.st_mode & 0700) | wanted);
    };
    for (const QString &folder : privateFolders())
        mend(programFolder + u'/' + folder, 0700);
    for (const QString &file : privateFiles(QFileInfo(localParamsFile).fileName()))
        mend(programFolder + u'/' + file, 0600);
}

StartupRepair repairProgramFolderAtStart(const QString &programFolder, const QString &localParamsFile)
{
    ::umask(077);
    StartupRepair result;
    const RestoreRepair restore = repairInterruptedRestore(programFolder);
    if (!restore.message.isEmpty())
        result.messages.append(restore.message);
    // After a failed restore nothing else is touched: neither the backup nor the modes are
    // handled.
    if (!restore.ok) {
        result.ok = false;
        return result;
    }
    if (const QString backup = repairInterruptedBackup(programFolder); !backup.isEmpty())
        result.messages.append(backup);
    mendPrivateModes(programFolder, localParamsFile);
    // No new empty database where the data lie elsewhere.
    const QString database = programFolder + u'/' + kDatabase;
    // size() is 0 for a missing file as well as for an empty one. With a database server the local
    // file is not needed, so the check is left out.
    if (!readDatabaseSettings(localParamsFile, database).isServer() && QFileInfo(database).size() == 0) {
        if (const QString elsewhere = dataKeptElsewhere(programFolder); !elsewhere.isEmpty()) {
            result.messages.append(elsewhere);
            result.ok = false;
        }
    }
    return result;
}

QString dataKeptElsewhere(const QString &programFolder)
{
    QStringList places;
    const QDir home(programFolder);
    const QStringList aside =
        home.entryList({u"data.before-restore-*"_s, u"data.restoring-*"_s, u"data.interrupted-*"_s},
                       QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::Reversed);
    for (const QString &name : aside)
        if (QFileInfo(home.filePath(name + u"/local.db"_s)).size() > 0)
            places.append(home.filePath(name + u"/local.db"_s));
    const QStringList backups = loggedBackups(programFolder);
    // Read from the end of the log, so the copy logged last is named first.
    for (auto it = backups.crbegin(); it != backups.crend(); ++it)
        if (QFileInfo(*it + u'/' + kDatabase).size() > 0)
            places.append(*it + u'/' + kDatabase);
    if (places.isEmpty())
        return {};
    return u"程序文件夹中没有数据库（%1），而以下位置保存有数据：%2。为免数据丢失，程序不会新建空数据库。"
           u"请把上述数据库复制为 %1 后再启动程序。"_s.arg(home.filePath(kDatabase), places.join(u"、"_s));
}
