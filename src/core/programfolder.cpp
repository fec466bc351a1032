#include "core/programfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace ProgramFolder {

QString resolve(const QStringList &arguments, const QString &executableDir)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QStringLiteral("--home") && i + 1 < arguments.size())
            return QDir(arguments[i + 1]).absolutePath();
        if (a.startsWith(QStringLiteral("--home=")))
            return QDir(a.mid(7)).absolutePath();
    }
    const QString env = qEnvironmentVariable("QINDRAL_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    return QDir(executableDir).absolutePath();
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
        if (QFileInfo::exists(to))
            continue;
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (QFile::copy(from, to)) {
            QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
            result.copied.append(rel);
        } else {
            result.failed.append(rel);
        }
    }
    return result;
}

QString filePath(const QString &programFolder, const QString &relative)
{
    return QDir(programFolder).filePath(relative);
}

} // namespace ProgramFolder
