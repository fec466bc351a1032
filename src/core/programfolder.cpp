#include "core/programfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

#include "core/checksumlist.h"
#include "core/clock.h"
#include "core/gbkcodec.h"

namespace ProgramFolder {

QString resolve(const QStringList &arguments, const QString &executableDir)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QStringLiteral("--home") && i + 1 < arguments.size())
            return resolveNamed(arguments[i + 1], executableDir);
        if (a.startsWith(QStringLiteral("--home=")))
            return resolveNamed(a.mid(7), executableDir);
    }
    return resolveNamed({}, executableDir);
}

QString resolveNamed(const QString &namedFolder, const QString &executableDir)
{
    if (!namedFolder.isEmpty())
        return QDir(namedFolder).absolutePath();
    const QString env = qEnvironmentVariable("QINDRAL_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    if (isInstalledCopy(executableDir))
        return userDataFolder();
    return QDir(executableDir).absolutePath();
}

bool isInstalledCopy(const QString &executableDir)
{
    const QDir exe(executableDir);
    return !QFileInfo(exe.filePath(QStringLiteral("dist/sys"))).isDir() &&
           QFileInfo(exe.filePath(QStringLiteral("../share/qindral/dist/sys"))).isDir();
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/qindral");
}

QString shippedDataDir(const QString &executableDir)
{
    const QStringList candidates = {
        executableDir + QStringLiteral("/dist"),
        executableDir + QStringLiteral("/../share/qindral/dist"),
        QStringLiteral(QINDRAL_DIST_DIR),
    };
    for (const QString &c : candidates) {
        if (QFileInfo(c + QStringLiteral("/sys")).isDir())
            return QDir(c).absolutePath();
    }
    return {};
}

namespace {

// The earlier versions of the list: relative path -> SHA-256 digests (hex).
// Lines that do not name a plain relative path inside the folder are passed
// over; a list of another form names none.
QHash<QString, QSet<QString>> readSupersededList(const QString &file)
{
    QHash<QString, QSet<QString>> out;
    QFile f(file);
    QList<QPair<QString, QString>> entries;
    if (!f.open(QIODevice::ReadOnly) || !ChecksumList::parse(f.readAll(), &entries))
        return out;
    for (const auto &[rel, digest] : std::as_const(entries)) {
        if (QDir::isAbsolutePath(rel) || QDir::cleanPath(rel) != rel || rel.startsWith(QStringLiteral("..")))
            continue;
        out[rel].insert(digest);
    }
    return out;
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Replaces the program folder's files that are still an earlier shipped
// version by the shipped one.
void updateUnchanged(const QString &programFolder, const QString &shippedDir, SeedResult &result)
{
    const auto earlier = readSupersededList(QDir(shippedDir).filePath(supersededListName()));
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it) {
        const QString &rel = it.key();
        QFile current(QDir(programFolder).filePath(rel));
        QFile shipped(QDir(shippedDir).filePath(rel));
        if (!current.open(QIODevice::ReadOnly) || !shipped.open(QIODevice::ReadOnly))
            continue;
        if (!it.value().contains(sha256Hex(current.readAll())))
            continue;
        current.close();
        if (Gbk::writeFileAtomically(current.fileName(), shipped.readAll()))
            result.updated.append(rel);
        else
            result.failed.append(rel);
    }
}

} // namespace

SeedResult seed(const QString &programFolder, const QString &shippedDir)
{
    SeedResult result;
    if (shippedDir.isEmpty() || !QFileInfo(shippedDir).isDir())
        return result;
    const QDir source(shippedDir);
    const QDir target(programFolder);
    QDirIterator it(shippedDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString rel = source.relativeFilePath(from);
        const QString to = target.filePath(rel);
        const QFileInfo info(from);
        if (info.isDir()) {
            if (!QFileInfo(to).isDir() && !QDir().mkpath(to))
                result.failed.append(rel);
            continue;
        }
        if (QFileInfo::exists(to) || rel == supersededListName())
            continue;
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (QFile::copy(from, to)) {
            QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
            result.copied.append(rel);
        } else {
            result.failed.append(rel);
        }
    }
    updateUnchanged(programFolder, shippedDir, result);
    return result;
}

bool looksDamaged(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return true; // a crash after the size was set but before the data was written
    const QByteArray trimmed = bytes.trimmed();
    if (trimmed.isEmpty())
        return true;
    if (bytes.endsWith('\n') || bytes.endsWith('\r'))
        return false;
    // The program ends every line with a line break: a last line without one
    // is cut when it is not a whole section line or entry, or ends inside a
    // character.
    const qsizetype lastBreak = trimmed.lastIndexOf('\n');
    const QByteArray last = trimmed.mid(lastBreak + 1).trimmed();
    if (last.startsWith('['))
        return !last.contains(']');
    if (last.startsWith(';'))
        return false;
    if (!last.contains('='))
        return true;
    const QString text = Gbk::decode(last);
    return text.contains(QChar::ReplacementCharacter);
}

RepairResult repairDamaged(const QString &programFolder, const QString &shippedDir)
{
    RepairResult result;
    const QDir home(programFolder);
    // Every ini file that has a factory copy: the shipped ones, and those with
    // a "_mr" copy beside them.
    QStringList candidates;
    if (!shippedDir.isEmpty()) {
        const QDir shipped(shippedDir);
        QDirIterator it(shippedDir, {QStringLiteral("*.ini")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            candidates.append(shipped.relativeFilePath(it.next()));
    }
    QDirIterator own(programFolder, {QStringLiteral("*_mr.ini")}, QDir::Files, QDirIterator::Subdirectories);
    while (own.hasNext()) {
        QString rel = home.relativeFilePath(own.next());
        rel.replace(rel.size() - 7, 7, QStringLiteral(".ini"));
        if (!candidates.contains(rel))
            candidates.append(rel);
    }
    // Factory copies first, so that a damaged copy is mended before it is used.
    std::stable_sort(candidates.begin(), candidates.end(), [](const QString &a, const QString &b) {
        return a.endsWith(QStringLiteral("_mr.ini")) && !b.endsWith(QStringLiteral("_mr.ini"));
    });

    auto soundBytes = [](const QString &path, QByteArray *out) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        *out = f.readAll();
        return !looksDamaged(*out);
    };
    for (const QString &rel : std::as_const(candidates)) {
        const QString path = home.filePath(rel);
        QFile current(path);
        if (!QFileInfo(path).isFile() || !current.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = current.readAll();
        current.close();
        if (!looksDamaged(bytes)) {
            const Gbk::Encoding encoding = Gbk::detectEncoding(bytes);
            if (Gbk::encode(Gbk::decode(bytes, encoding), encoding) != bytes)
                result.messages.append(
                    QStringLiteral("文件 %1 含有无法识别的字符，程序不会改写该文件，请检查。").arg(rel));
            continue;
        }
        QByteArray factory;
        QString copy;
        const QString mr = rel.left(rel.size() - 4) + QStringLiteral("_mr.ini");
        if (!rel.endsWith(QStringLiteral("_mr.ini")) && soundBytes(home.filePath(mr), &factory))
            copy = mr;
        else if (!shippedDir.isEmpty() && soundBytes(QDir(shippedDir).filePath(rel), &factory))
            copy = QStringLiteral("程序的安装文件");
        if (copy.isEmpty()) {
            result.messages.append(QStringLiteral("文件 %1 为空或不完整，且没有可用的出厂副本，请检查。").arg(rel));
            continue;
        }
        const QString aside = path + QStringLiteral(".bad-") + Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
        QString error;
        if (!QFile::copy(path, aside) || !Gbk::writeFileAtomically(path, factory, &error)) {
            result.messages.append(QStringLiteral("文件 %1 为空或不完整，恢复失败：%2").arg(rel, error));
            continue;
        }
        result.restored.append(rel);
        result.messages.append(QStringLiteral("文件 %1 为空或不完整，已用 %2 恢复，原文件另存为 %3。")
                                   .arg(rel, copy, QFileInfo(aside).fileName()));
    }
    return result;
}

QString filePath(const QString &programFolder, const QString &relative)
{
    return QDir(programFolder).filePath(relative);
}

} // namespace ProgramFolder
