#pragma once

#include <QString>
#include <QStringList>

// The folders of the program folder that a restore puts back, in this order.
QStringList restoredFolders();

struct RestoreResult
{
    bool ok = false;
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
// while this runs.
RestoreResult restoreProgramFolder(const QString &programFolder, const QString &backupFolder);
