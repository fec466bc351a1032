#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its files. The program folder is the executable's
// folder unless the environment variable QINDRAL_HOME or the option --home DIR
// names another (the option wins). An installed copy (see isInstalledCopy)
// keeps it in the user's data folder instead (see userDataFolder).
namespace ProgramFolder {

QString resolve(const QStringList &arguments, const QString &executableDir);
// The same for a tool that has read its options itself: namedFolder is the
// folder of its --home option (empty when none was given).
QString resolveNamed(const QString &namedFolder, const QString &executableDir);
// Whether the executable runs from an installation: <prefix>/bin beside
// <prefix>/share/qindral/dist, with no shipped data in its own folder.
bool isInstalledCopy(const QString &executableDir);
// The program folder of an installed copy: $XDG_DATA_HOME/qindral, by default
// ~/.local/share/qindral.
QString userDataFolder();
// The folder of the shipped installation data: <exe>/dist, <exe>/../share/qindral/dist,
// or the source tree's dist/ for a build that is not installed.
QString shippedDataDir(const QString &executableDir);

struct SeedResult
{
    QStringList copied;  // relative paths of the files copied
    QStringList updated; // relative paths of files brought up to the shipped version
    QStringList failed;  // relative paths that could not be copied or updated
};
// The list, in the shipped data's folder, of the earlier shipped versions of
// its reference texts: "<SHA-256 hex>  <relative path>" a line, as sha256sum
// writes. It is not copied into program folders.
inline QString supersededListName()
{
    return QStringLiteral("superseded.sha256");
}
// Copies every file and folder of the shipped data that the program folder
// lacks. A file of the program folder that is still byte for byte an earlier
// shipped version (supersededListName()) was never changed there and is
// replaced by the version shipped now; every other file of the user's is
// never overwritten.
SeedResult seed(const QString &programFolder, const QString &shippedDir);

struct RepairResult
{
    QStringList restored; // relative paths restored from a factory copy
    QStringList messages; // one sentence for each file restored or found damaged
};
// An ini file that exists but is empty or cut (a write that ran out of disk
// space) is set aside as "<name>.bad-<time>" and replaced by its factory copy:
// "<name>_mr.ini" beside it, else the shipped file. A damaged file without a
// sound factory copy is left as it is and reported, and so is one that cannot
// be read without loss (the program does not rewrite it).
RepairResult repairDamaged(const QString &programFolder, const QString &shippedDir);
// Whether the bytes of an ini file look empty or cut short.
bool looksDamaged(const QByteArray &bytes);

// Path of a file in the program folder ("sys/dwsz.ini").
QString filePath(const QString &programFolder, const QString &relative);

} // namespace ProgramFolder
