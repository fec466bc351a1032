#pragma once

#include "core/databasesettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Where a backup stands while it runs: files and bytes copied of the totals.
struct BackupProgress
{
    qint64 filesDone = 0;
    qint64 filesTotal = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    bool serverDatabase = false; // pg_dump is writing the server database (one file of the count)
};
// Called while the backup runs; returning false cancels it.
using BackupProgressHandler = std::function<bool(const BackupProgress &)>;

struct BackupResult
{
    enum class Status {
        Done,
        FolderMissing,       // the chosen folder does not exist
        InsideProgramFolder, // the chosen folder is the program folder or lies inside it
        Cancelled,           // stopped by the progress handler; nothing is left behind
        Failed,              // error says why; nothing is left behind
    };
    Status status = Status::Failed;
    QString backupFolder; // the copy made (absolute), when Done
    QString error;        // the reason for the user, in Chinese, when Failed or InsideProgramFolder
    qint64 files = 0;     // files copied, when Done
    qint64 bytes = 0;     // bytes copied, when Done
    QStringList notes;    // what the copy's notes file says (links followed or left out), when Done
};

// The name of the folder a backup made at `when` goes into: "yyyyMMddhhmmss".
QString backupStamp(const QDateTime &when);

// The list of checksums written into every backup copy, one line per file in the
// form of sha256sum ("<hex>  <relative path>").
inline QString backupChecksumFileName()
{
    return QStringLiteral("backup.sha256");
}
// The notes written into a backup copy when links were followed (or left out
// because they lead nowhere), one sentence a line.
inline QString backupNotesFileName()
{
    return QStringLiteral("backup.log");
}
// The list of backups in the program folder, one line per backup copy.
inline QString backupLogFileName()
{
    return QStringLiteral("backuplog.txt");
}

// Copies the whole program folder to chosenFolder/<stamp of when>/. The database
// data/local.db is copied as a consistent snapshot of its last committed state
// (another connection may be writing meanwhile) and the copy is checked with
// "pragma integrity_check"; its journal files are not copied. Every file copied
// is checked for its size and its SHA-256 goes into backup.sha256 of the copy.
// Only a checked, complete copy gets its line (chosen folder + separator +
// stamp) appended to backuplog.txt of the program folder. A cancelled or failed
// backup removes what it had copied and logs nothing; while it runs, the
// program folder's backup journal names the copy (core/startuprepair.h), so
// that a start after a kill removes the half copy. What an interrupted restore
// leaves (folders "*.restoring-<stamp>", "*.before-restore-<stamp>", the
// journals) is never copied. A folder of the program folder that is a link
// (to a data disk) is copied with what it holds, and a link to a file with its
// bytes; both are said in the copy's backup.log and in notes. A link to a
// folder inside a folder fails the backup with the reason. The copy's folders
// and files are its owner's alone (0700, and the owner's bits of each file).
// When database names a server database, the copy holds it too, written by
// pg_dump into data/server.dump (admin/serverdump.h) and listed in
// backup.sha256 like every file; a cancel meanwhile kills pg_dump.
BackupResult backupProgramFolder(const QString &programFolder, const QString &chosenFolder, const QDateTime &when,
                                 const BackupProgressHandler &progress = {}, const DatabaseSettings &database = {});

// Reads backup.sha256 of a backup copy: relative path -> lowercase hex digest.
// False when the file is missing or malformed.
bool readBackupChecksums(const QString &backupFolder, QList<QPair<QString, QString>> *entries,
                         QString *error = nullptr);
// The SHA-256 of a file as lowercase hex; empty when it cannot be read.
QString fileSha256(const QString &path);
// Whether a path relative to the program folder is one of the database's journal
// files (-wal, -shm, -journal), which backups never hold.
bool isDatabaseJournal(const QString &relative);
// "pragma integrity_check" of a database file, opened read-only; empty when
// sound, else the reason.
QString databaseIntegrityProblem(const QString &file);
