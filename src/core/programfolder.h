#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its files. The program folder is the executable's
// folder unless the environment variable QINDRAL_HOME or the option --home DIR
// names another (the option wins).
namespace ProgramFolder {

QString resolve(const QStringList &arguments, const QString &executableDir);
// The folder of the shipped installation data: <exe>/dist, <exe>/../share/qindral/dist,
// or the source tree's dist/ for a build that is not installed.
QString shippedDataDir(const QString &executableDir);

struct SeedResult
{
    QStringList copied; // relative paths of the files copied
    QStringList failed; // relative paths that could not be copied
};
// Copies every file and folder of the shipped data that the program folder
// lacks. The user's files are never overwritten.
SeedResult seed(const QString &programFolder, const QString &shippedDir);

// Path of a file in the program folder ("sys/dwsz.ini").
QString filePath(const QString &programFolder, const QString &relative);

} // namespace ProgramFolder
