#pragma once

#include "core/databasesettings.h"

#include <QString>
#include <QStringList>

#include <functional>

// The folders of the program folder that a restore puts back, in this order.
QStringList restoredFolders();

// Where a restore stands: the backup's files checked, then copied.
struct RestoreProgress
{
    // Database: pg_restore puts the server database back; it cannot be
    // cancelled (the handler's answer is not heeded then).
    // Swapping: the folders are renamed into place, one journalled step at a
    // time (steps counts them); it cannot be cancelled either.
    enum class Stage { Checking, Copying, Swapping, Database };
    Stage stage = Stage::Checking;
    int steps = 0;
    qint64 filesDone = 0;
    qint64 filesTotal = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
};
// Called while the restore checks and copies; returning false cancels it
// (nothing has been replaced by then).
using RestoreProgressHandler = std::function<bool(const RestoreProgress &)>;

struct RestoreResult
{
    bool ok = false;
    bool cancelled = false;
    QString folder; // the folder the failure concerns (one of restoredFolders(), or the backup itself)
    QString error;  // the reason for the user, in Chinese
};

// Puts the restored folders of the backup copy backupFolder back into the
// program folder. Before anything is replaced, every file of those folders is
// checked against the copy's backup.sha256 and its database with "pragma
// integrity_check"; a copy that lacks a listed file (or the folder holding it),
// has a file not listed or whose file differs is refused. A folder that held no
// file when the backup was made is left as it is. Each folder is then prepared beside the current one (the
// backup's files, and the current files the backup does not have), and only
// when all are ready are the current folders set aside and the prepared ones
// renamed into place; a failure on the way puts every current folder back. The
// database's journal files are never carried over. The database must not be open
// while this runs. A backup that holds a symbolic link (a backup never does:
// links are followed when it is made) is refused, and every file is read
// through, never through a link.
//
// The swap is written to the restore journal (core/restorejournal.h) step by
// step, so that a start after a kill or a power cut finishes or undoes it. A
// folder of the program folder that is a link to a folder elsewhere (a data
// disk) is replaced where the link points, and the link stays.
//
// When database names a server database, the copy must hold its dump
// (data/server.dump, listed in backup.sha256; a copy of an SQLite installation
// is refused, and so is a dump on an SQLite installation). The dump is checked
// with the files, and pg_restore can read it. Once the folders are in place the
// server database is restored in one transaction; if that fails, the database
// is unchanged and the folders are put back as they were.
RestoreResult restoreProgramFolder(const QString &programFolder, const QString &backupFolder,
                                   const RestoreProgressHandler &progress = {}, const DatabaseSettings &database = {});
