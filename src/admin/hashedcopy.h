#pragma once

#include <QList>
#include <QString>

#include <functional>

// One file to copy, with the SHA-256 of its bytes.
struct HashedCopy
{
    QString from;
    QString to;        // created; an existing file there is an error
    QString relative;  // the name errors use
    qint64 size = 0;   // as listed before the copy, for progress
    QString digest;    // SHA-256 as lowercase hex, when copied
    qint64 copied = 0; // bytes copied
    QString error;     // why it failed, in Chinese; empty when copied
};

// Copies the files with one worker per processor core. The kernel copies the
// bytes (copy_file_range; where the file systems do not allow it, the bytes
// hashed are written instead) and the source is then hashed from the page
// cache; a source whose size or modification time changed meanwhile fails, as
// its copy may not match the digest. A source that is a symbolic link is not
// read (the copy fails). The copy keeps the owner's permissions of the source
// (group and others get none) and its modification time, and its size is
// checked against the bytes copied. Nothing is synced: the caller syncs the
// whole copy once. progress is called on the calling thread every few
// milliseconds and at the end with the files and bytes done; answering false
// stops the copy. Stops at the first failure too. True when every file was
// copied; false when stopped or failed (the failed copies, the first in list
// order first, have error set).
bool copyFilesHashed(QList<HashedCopy> &files, const std::function<bool(qint64 files, qint64 bytes)> &progress);

// Writes back every file of the file system that holds path (syncfs). Empty
// when done, else the reason.
QString syncFileSystemOf(const QString &path);
