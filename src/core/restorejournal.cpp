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

const QByteArray kMagic = "qindral-restore-journal 1";

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray headerOf(const RestoreJournal::State &s)
{
    QByteArray text = kMagic + '\n';
    text += "stamp " + s.stamp.toUtf8() + '\n';
    text += "backup " + s.backup.toUtf8() + '\n';
    text += QByteArray("server ") + (s.server ? "1" : "0") + '\n';
    for (const RestoreJournal::Folder &f : s.folders)
        text += "folder\t" + f.name.toUtf8() + '\t' + (f.hadCurrent ? "1" : "0") + '\t' + f.location.toUtf8() + '\n';
    return text + "begin\n";
}

// The journal's lines; a last line without its line break (cut by a power
// cut while it was appended) was never done.
bool parse(const QByteArray &bytes, RestoreJournal::State *s)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    if (lines.isEmpty() || lines.first() != kMagic)
        return false;
    bool header = true;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        if (!header) {
            s->steps.append(line);
        } else if (line == u"begin") {
            header = false;
        } else if (line.startsWith(u"stamp ")) {
            s->stamp = line.mid(6);
        } else if (line.startsWith(u"backup ")) {
            s->backup = line.mid(7);
        } else if (line.startsWith(u"server ")) {
            s->server = line.mid(7) == u"1";
        } else if (line.startsWith(u"folder\t")) {
            const QStringList parts = line.split(u'\t');
            if (parts.size() != 4 || parts[1].isEmpty() || !QDir::isAbsolutePath(parts[3]))
                return false;
            s->folders.append({parts[1], parts[3], parts[2] == u"1"});
        } else {
            return false;
        }
    }
    // Stamps are digits: the paths built from them stay beside their folders.
    const bool stampOk =
        !s->stamp.isEmpty() && std::all_of(s->stamp.cbegin(), s->stamp.cend(), [](QChar c) { return c.isDigit(); });
    return !header && stampOk && !s->folders.isEmpty();
}

bool exists(const QString &path)
{
    // A link counts as there, wherever it points.
    return QFileInfo(path).isSymLink() || QFileInfo::exists(path);
}

bool renameEntry(const QString &from, const QString &to, QString *error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        syncFolderEntries(QFileInfo(to).absolutePath());
        return true;
    }
    *error = u"无法把 %1 改名为 %2（%3）"_s.arg(from, to, systemError());
    return false;
}

} // namespace

bool removeTreeNoFollow(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return QFile::remove(path);
    return !info.exists() || QDir(path).removeRecursively();
}

bool syncFolderEntries(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

RestoreJournal::~RestoreJournal()
{
    close();
}

void RestoreJournal::close()
{
    if (m_fd >= 0)
        ::close(m_fd); // the lock goes with it
    m_fd = -1;
}

bool RestoreJournal::begin(const QString &programFolder, const State &state, QString *error)
{
    m_home = programFolder;
    m_state = state;
    m_state.steps.clear();
    const QString path = programFolder + u'/' + fileName();
    if (exists(path)) {
        *error = u"上次的数据恢复尚未处理完（%1），请重新启动程序后再恢复"_s.arg(path);
        return false;
    }
    // Written beside it and renamed into place: the journal is whole or absent.
    // The lock is taken before, and stays with the file when it is renamed.
    const QString building = path + u".new"_s;
    const int fd = ::open(QFile::encodeName(building).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !writeAll(fd, headerOf(m_state)) || ::fdatasync(fd) != 0) {
        *error = u"无法写入恢复记录：%1（%2）"_s.arg(building, systemError());
        if (fd >= 0)
            ::close(fd);
        QFile::remove(building);
        return false;
    }
    m_fd = fd;
    if (!renameEntry(building, path, error)) {
        close();
        QFile::remove(building);
        return false;
    }
    return true;
}

bool RestoreJournal::step(const QString &name, QString *error)
{
    if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_END) < 0 || !writeAll(m_fd, name.toUtf8() + '\n') || ::fdatasync(m_fd) != 0) {
        *error = u"无法写入恢复记录：%1（%2）"_s.arg(QDir(m_home).filePath(fileName()), systemError());
        return false;
    }
    m_state.steps.append(name);
    return true;
}

RestoreJournal::Opened RestoreJournal::open(const QString &programFolder, QString *error)
{
    m_home = programFolder;
    const QString path = programFolder + u'/' + fileName();
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT ? Opened::None : (*error = systemError(), Opened::Unreadable);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return Opened::Busy;
        }
        // The restore that held it may have removed it meanwhile.
        struct stat held = {}, named = {};
        if (::fstat(fd, &held) != 0 || ::stat(native.constData(), &named) != 0 || held.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        QByteArray bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            bytes.append(buffer, n);
        }
        m_fd = fd;
        m_state = {};
        if (!parse(bytes, &m_state)) {
            *error = u"恢复记录无法读取：%1"_s.arg(path);
            return Opened::Unreadable;
        }
        return Opened::Open;
    }
    return Opened::None;
}

bool RestoreJournal::removeJournal(QString *error)
{
    const QString path = m_home + u'/' + fileName();
    if (!QFile::remove(path) && exists(path)) {
        *error = u"无法删除恢复记录：%1"_s.arg(path);
        return false;
    }
    syncFolderEntries(m_home);
    close();
    return true;
}

bool RestoreJournal::undo(QString *error)
{
    // Backwards: every folder goes back to its place, the new contents to
    // their prepared name. Each rename is undone once; done again after a
    // kill, nothing is renamed twice.
    for (auto it = m_state.folders.crbegin(); it != m_state.folders.crend(); ++it) {
        const QString &current = it->location;
        const QString prepared = preparedPath(current, m_state.stamp);
        const QString aside = asidePath(current, m_state.stamp);
        const bool setAside = exists(aside);
        if (exists(current) && (setAside || !it->hadCurrent)) {
            // The new contents in place (or something unknown, which is kept).
            const QString to = exists(prepared) ? current + u".interrupted-"_s + m_state.stamp : prepared;
            if (!renameEntry(current, to, error))
                return false;
        }
        if (setAside && !renameEntry(aside, current, error))
            return false;
        if (it->hadCurrent && !exists(current)) {
            *error = u"文件夹 %1 及其恢复前的内容都不存在"_s.arg(current);
            return false;
        }
    }
    for (const Folder &f : std::as_const(m_state.folders)) {
        const QString prepared = preparedPath(f.location, m_state.stamp);
        if (!removeTreeNoFollow(prepared)) {
            *error = u"无法删除文件夹：%1"_s.arg(prepared);
            return false;
        }
    }
    return removeJournal(error);
}

bool RestoreJournal::finish(QString *error)
{
    if (!m_state.steps.contains(done()) && !step(done(), error))
        return false;
    for (const Folder &f : std::as_const(m_state.folders)) {
        for (const QString &left : {asidePath(f.location, m_state.stamp), preparedPath(f.location, m_state.stamp)}) {
            if (!removeTreeNoFollow(left)) {
                *error = u"无法删除文件夹：%1"_s.arg(left);
                return false;
            }
        }
    }
    return removeJournal(error);
}

namespace {

// Whether every folder holds its new contents: in place, prepared name gone,
// the old contents (if any) set aside.
bool allPlaced(const RestoreJournal::State &s)
{
    return std::all_of(s.folders.cbegin(), s.folders.cend(), [&](const RestoreJournal::Folder &f) {
        return exists(f.location) && !exists(RestoreJournal::preparedPath(f.location, s.stamp)) &&
               (!f.hadCurrent || exists(RestoreJournal::asidePath(f.location, s.stamp)));
    });
}

// Whether the interrupted restore had got far enough to be finished.
bool completeEnough(const RestoreJournal::State &s)
{
    if (s.steps.contains(RestoreJournal::done()))
        return true;
    if (s.server)
        return s.steps.contains(RestoreJournal::serverDone());
    return s.steps.contains(RestoreJournal::swapped()) ||
           (s.steps.contains(RestoreJournal::prepared()) && allPlaced(s));
}

QString placesOf(const RestoreJournal::State &s)
{
    QStringList places;
    for (const RestoreJournal::Folder &f : s.folders) {
        for (const QString &p : {f.location, RestoreJournal::asidePath(f.location, s.stamp),
                                 RestoreJournal::preparedPath(f.location, s.stamp)})
            if (exists(p))
                places.append(p);
    }
    return places.join(u"、"_s);
}

} // namespace

RestoreRepair repairInterruptedRestore(const QString &programFolder)
{
    RestoreJournal journal;
    QString error;
    const QString path = programFolder + u'/' + RestoreJournal::fileName();
    switch (journal.open(programFolder, &error)) {
    case RestoreJournal::Opened::None:
        return {};
    case RestoreJournal::Opened::Busy:
        return {false, u"正在进行数据恢复，请等恢复结束后再启动程序。"_s};
    case RestoreJournal::Opened::Unreadable:
        return {false, u"上次的数据恢复被中断，%1。请不要使用本程序，联系管理员检查程序文件夹 %2。"_s.arg(
                           error, programFolder)};
    case RestoreJournal::Opened::Open:
        break;
    }
    const RestoreJournal::State s = journal.state();
    if (completeEnough(s)) {
        if (!journal.finish(&error))
            return {false, u"上次的数据恢复（备份：%1）已完成，但无法清理：%2"_s.arg(s.backup, error)};
        return {true, u"上次的数据恢复（备份：%1）被中断时已完成替换，现已完成恢复并清理了恢复时留下的文件夹。"_s.arg(
                          s.backup)};
    }
    const bool swapBegun = s.steps.size() > (s.steps.contains(RestoreJournal::prepared()) ? 1 : 0);
    const QString where = placesOf(s);
    if (!journal.undo(&error))
        return {false,
                u"上次的数据恢复（备份：%1）被中断，无法自动撤销：%2。请不要使用本程序，数据在：%3。恢复记录：%4"_s.arg(
                    s.backup, error, where, path)};
    if (!swapBegun)
        return {true, u"上次的数据恢复（备份：%1）在准备时被中断，当前数据没有改动，已删除未完成的恢复文件。"_s.arg(
                          s.backup)};
    QString message =
        u"上次的数据恢复（备份：%1）在替换文件夹时被中断，已撤销，数据保持恢复前的状态。如需恢复，请重新恢复。"_s.arg(
            s.backup);
    if (s.steps.contains(RestoreJournal::serverBegin()))
        message += u"服务器数据库的恢复可能已经完成，请重新恢复一次，使服务器数据库与程序文件夹一致。"_s;
    return {true, message};
}
