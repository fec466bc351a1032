#pragma once

#include "authoring/editorrequest.h"
#include "core/transcript.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The crash-recovery copy of an open transcript editor: the transcript as the
// editor shows it (header, body and lock) and the few window states needed to
// show it again. One copy per user and transcript, in temp/笔录恢复/; a copy
// is offered to its writer only.
struct RecoverySnapshot
{
    QDateTime writtenAt;
    QString userNo;   // the writer (loginUserNo)
    QString openedId; // the transcript the editor was opened on
    EditorRequest::Mode mode = EditorRequest::Mode::New;
    // rowId and number: the row the editor writes to, empty before the first
    // save. enciphered, cipherText, lockCheck: the lock of the body; a cipher
    // text without enciphered is the stored cipher kept after an unlock that
    // could not check its password. paragraphs: the editor's lines (none while
    // locked: the editor shows its placeholder).
    Transcript transcript;
    bool countEditable = true; // a follow-up talk keeps its count fixed

    // The editor text of the copy ('\n' between lines).
    QString bodyText() const { return transcript.paragraphs.join(u'\n'); }
};

namespace RecoveryStore {

// temp/笔录恢复 in the program folder.
QString folder(const QString &programFolder);
// Which copy of a user an editor writes: its row once it has one (or the row
// it corrects), else the follow-up talk of the transcript it was opened on,
// else the new transcript.
QString transcriptKey(EditorRequest::Mode mode, const QString &openedId, const QString &rowId);
QString filePath(const QString &programFolder, const QString &userNo, const QString &transcriptKey);
// The copy of earlier versions, one for every user (temp/笔录恢复.json): it
// names no writer, so it is offered to nobody and left where it is.
QString legacyFilePath(const QString &programFolder);

bool write(const QString &path, const RecoverySnapshot &snapshot, QString *error = nullptr);
// Nothing for a missing or unreadable copy, or one in an older form.
std::optional<RecoverySnapshot> read(const QString &path);

struct Stored
{
    QString path;
    RecoverySnapshot snapshot;
};
// The copies that user wrote, newest first.
QList<Stored> copiesOf(const QString &programFolder, const QString &userNo);

bool remove(const QString &path);
// Moves a copy that the user did not restore aside (<name>-yyyyMMddHHmmss.json)
// so that nothing typed is thrown away by a wrong answer; answers the new path.
QString setAside(const QString &path, const QDateTime &now);

} // namespace RecoveryStore
