#pragma once

#include <QString>
#include <QStringList>

// What a start does to the program folder before anything opens the database:
// a restore or a backup that a kill or a power cut interrupted is finished or
// undone, and the folders and files that hold data or secrets are made the
// owner's alone.

// The journal of a running backup: a file in the program folder naming the
// copy being made, held locked while the backup runs. A start that finds it
// unheld removes the half copy (one that the backup log does not list).
class BackupJournal
{
public:
    static QString fileName() { return QStringLiteral("backup.journal"); }
    BackupJournal() = default;
    ~BackupJournal();
    BackupJournal(const BackupJournal &) = delete;
    BackupJournal &operator=(const BackupJournal &) = delete;

    // Names target (the backup copy, absolute) in the journal and locks it.
    bool begin(const QString &programFolder, const QString &target, QString *error);
    // The backup is over (done, failed or cancelled): the journal goes.
    void end();

private:
    QString m_path;
    int m_fd = -1;
};

// Removes the half copy of an interrupted backup. Empty when there was none,
// else what was done, in Chinese.
QString repairInterruptedBackup(const QString &programFolder);

// The folders of the program folder that hold data (owner-only: 0700) and
// the files that hold data or secrets (0600), relative to the program folder.
QStringList privateFolders();
QStringList privateFiles(const QString &localParamsFileName);
// Takes the rights of group and others from those that exist.
void mendPrivateModes(const QString &programFolder, const QString &localParamsFile);

// Everything above, in order: restore, backup, modes, and the refusal of
// dataKeptElsewhere() for an SQLite installation; and the process creates
// its files owner-only from here on (umask 077). ok false: the program must not
// start (messages say why). messages: what the user is told, one sentence
// each (empty when nothing was found).
struct StartupRepair
{
    bool ok = true;
    QStringList messages;
};
StartupRepair repairProgramFolderAtStart(const QString &programFolder, const QString &localParamsFile);

// When the program folder has no database (or an empty one) while a folder
// that a restore set aside, or a backup copy of the backup log, holds one:
// the Chinese reason why no new empty database may be created, naming where
// the data lie. Empty when there is no such copy.
QString dataKeptElsewhere(const QString &programFolder);
