#pragma once

#include "authoring/editorrequest.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

// The crash-recovery copy of the open transcript editor: the header fields and
// the body as they were a few seconds after the last change that was not yet
// saved. Written atomically; removed by a successful save and by a clean close.
struct RecoverySnapshot
{
    QDateTime writtenAt;
    QString transcriptId; // the transcript the editor was opened on (or has saved)
    // What the editor was opened for; stored as "0", "1" or "2".
    EditorRequest::Mode mode = EditorRequest::Mode::New;
    QString transcriptNo; // the row the editor writes to, empty before the first save
    int contentEncrypted = 0;
    QString cipherText;
    QString lockCheck;
    QMap<QString, QString> fields; // header control name -> value
    QString body;                  // editor text, lines separated by '\n'
};

namespace RecoveryStore {

// temp/笔录恢复.json in the program folder.
QString filePath(const QString &programFolder);
bool write(const QString &path, const RecoverySnapshot &snapshot, QString *error = nullptr);
// Nothing for a missing or unreadable copy.
std::optional<RecoverySnapshot> read(const QString &path);
bool remove(const QString &path);
// Moves a copy that the user did not restore aside (temp/笔录恢复-yyyyMMddHHmmss.json)
// so that nothing typed is thrown away by a wrong answer; answers the new path.
QString setAside(const QString &path, const QDateTime &now);

} // namespace RecoveryStore
