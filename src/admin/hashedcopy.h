#pragma once

#include <QList>
#include <QString>

#include <functional>

// One file to copy: its bytes are read once, hashed and written, so the digest
// is that of the bytes the copy holds.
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

// Copies the files with one worker per processor core, each file read once
// with large reads, hashed with SHA-256 and written; the copy keeps the
// source's permissions and modification time, and its size is checked
// against the bytes read. Nothing is synced: the caller syncs the whole copy
// once. progress is called on the calling thread every few milliseconds and at
// the end with the files and bytes done; answering false stops the copy.
// Stops at the first failure too. True when every file was copied; false when
// stopped or failed (the failed copies, the first in list order first, have
// error set).
bool copyFilesHashed(QList<HashedCopy> &files, const std::function<bool(qint64 files, qint64 bytes)> &progress);

// Writes back every file of the file system that holds path (syncfs). Empty
// when done, else the reason.
QString syncFileSystemOf(const QString &path);
