/*
 * Holds the identity, lock and unsaved-work state of one edited transcript and moves it between
 * the database and two copies on disk. load() or restore() sets which row is meant. markChanged()
 * marks the work unsaved and starts the recovery timers; the timer signals ask the owner to hand
 * the pane contents to writeRecoveryCopy() or writeFiveMinuteCopy(). save() puts the controller's
 * own row, number and lock over the header it receives and, once the shown body is stored, deletes
 * the copies. finish() ends the session and leaves the recovery copy while work is unsaved.
 */
#include "authoring/editorcontroller.h"

#include "authoring/dictionaryhistory.h"
#include "authoring/transcriptbody.h"
#include "authoring/transcriptstore.h"
#include "core/gbkcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFiveMinutesMs = 300000;
constexpr int kRecoveryIdleMs = 2000;
constexpr int kRecoveryLatestMs = 5000;

} // namespace

EditorController::EditorController(const EditorRequest &request, const QString &programFolder, const QString &userNo,
                                   QObject *parent)
    : QObject(parent), m_openedId(request.transcriptId), m_mode(request.mode), m_programFolder(programFolder),
      m_userNo(userNo), m_fiveMinuteFile(QDir(programFolder).filePath(u"temp/5分钟保存笔录.txt"_s))
{
    // Repeats from construction on, whether or not anything changed, unlike the recovery timers,
    // which wait for markChanged().
    m_fiveMinutes.setInterval(kFiveMinutesMs);
    connect(&m_fiveMinutes, &QTimer::timeout, this, &EditorController::fiveMinuteCopyDue);
    m_fiveMinutes.start();
    // A copy two seconds after typing stops, and at the latest five seconds
    // after the first change that is not in a copy yet.
    m_recoveryIdle.setSingleShot(true);
    m_recoveryIdle.setInterval(kRecoveryIdleMs);
    m_recoveryLatest.setSingleShot(true);
    m_recoveryLatest.setInterval(kRecoveryLatestMs);
    connect(&m_recoveryIdle, &QTimer::timeout, this, &EditorController::recoveryCopyDue);
    connect(&m_recoveryLatest, &QTimer::timeout, this, &EditorController::recoveryCopyDue);
}

// Dropping the number makes savesInPlace() false outside Correct mode, so the next save inserts a
// row; mode, opened id and dirty flag stay as they are.
void EditorController::clear()
{
    m_transcriptNo.clear();
    m_personNo.clear();
    m_rowId.clear();
    unlock();
}

void EditorController::lock(const QString &cipherText, const QString &lockCheck)
{
    m_cipherText = cipherText;
    m_lockCheck = lockCheck;
    m_contentEncrypted = 1;
    QFile::remove(m_fiveMinuteFile);
}

void EditorController::unlock()
{
    m_contentEncrypted = 0;
    m_cipherText.clear();
    m_lockCheck.clear();
}

// Leaves m_cipherText filled with the flag at 0, the combination keepsStoredCipher() tests for;
// unlock() empties it, so that the next save stores the open body instead.
void EditorController::unlockKeepingCipher()
{
    m_contentEncrypted = 0;
}

// An empty result means a failure or no such row; only a failure writes to error, so the caller
// should pass it in empty to tell them apart.
std::optional<EditorController::Loaded> EditorController::load(QSqlDatabase db, bool carryOver,
                                                               const QString &talkPrefix, QString *error)
{
    QString failure;
    const auto rec = TranscriptStore::load(db, m_openedId, &failure);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return std::nullopt;
    }
    if (!rec)
        return std::nullopt;
    const bool correcting = m_mode == EditorRequest::Mode::Correct;
    Loaded out;
    out.transcript = *rec;
    m_contentEncrypted = correcting && rec->enciphered ? 1 : 0;
    m_transcriptNo = rec->number;
    m_rowId = rec->rowId;
    // In a follow-up, a count that is not a number converts to 0: "2" is followed by "3", an empty
    // count by "1".
    if (correcting) {
        out.countText = rec->count;
    } else {
        // A follow-up talk: the next count, and a new row when saved.
        out.countText = QString::number(rec->count.toInt() + 1);
        out.countEditable = false;
        m_transcriptNo.clear();
        m_rowId.clear();
    }
    // Read after the follow-up branch has emptied the number, so a follow-up talk gets the current
    // time and not the stored ones.
    out.withTimes = !m_transcriptNo.isEmpty();
    if (correcting) {
        if (isLocked()) {
            m_cipherText = TranscriptBody::trimTrailing(rec->cipherText);
            m_lockCheck = rec->lockCheck;
            out.bodyText = TranscriptBody::encryptedPlaceholder();
        } else {
            out.bodyText = TranscriptBody::toEditorText(rec->bodyText());
        }
    } else if (carryOver) {
        // A locked body holds cipher text only: there is no opening to carry.
        if (rec->enciphered)
            out.lockedNotCarried = true;
        else
            out.carriedLines = TranscriptBody::reTalkCarryOver(rec->bodyText(), talkPrefix);
    }
    return out;
}

// save() fills in the number, so a new or follow-up transcript inserts a row once and updates it
// from then on.
bool EditorController::savesInPlace() const
{
    return m_mode == EditorRequest::Mode::Correct || !m_transcriptNo.isEmpty();
}

SaveCheck::Result EditorController::check(const Transcript &header, bool idCardCheck, const QDate &today)
{
    SaveCheck::Input in;
    in.transcriptName = header.title;
    in.subjectName = header.subject.name;
    in.idCardNo = header.subject.idCardNo;
    in.sex = header.subject.sex;
    in.birthDate = header.subject.birthDate;
    in.idCardCheck = idCardCheck;
    in.today = today;
    return SaveCheck::check(in);
}

EditorController::Saved EditorController::save(QSqlDatabase db, Transcript header, const QString &storedBody,
                                               const SaveContext &context)
{
    header.rowId = m_rowId;
    header.number = m_transcriptNo;
    // After an unverified unlock, a save before printing writes the old cipher text and check
    // value again; with byUser set, the open body replaces them.
    const bool keepCipher = keepsStoredCipher() && !context.byUser;
    header.enciphered = isLocked() || keepCipher;
    header.setStoredBody(header.enciphered ? m_cipherText : storedBody);
    header.lockCheck = header.enciphered ? m_lockCheck : QString();

    TranscriptStore::SaveRequest req;
    req.transcript = header;
    req.update = savesInPlace();
    req.longDatetime = context.longDatetime;
    req.adminNo = context.adminNo;
    req.loginUserNo = context.loginUserNo;
    req.now = context.now;
    const TranscriptStore::SaveOutcome stored = TranscriptStore::save(db, req);
    Saved out;
    // Nothing in the controller has changed yet, so after a failed save the dirty flag, the timers
    // and the recovery copy are still there for the work.
    if (!stored.ok) {
        out.error = stored.error;
        return out;
    }
    out.ok = true;
    m_rowId = stored.id;
    m_transcriptNo = stored.transcriptNo;
    m_personNo = stored.personNo;
    // A failed history write leaves ok true, as the transcript is already stored; only
    // dictionaryError tells of it.
    DictionaryHistory::write(context.dictionaryFile, DictionaryHistory::writesAfterSave(header), &out.dictionaryError);
    if (keepCipher)
        return out; // the open body is not stored yet
    if (!isLocked()) {
        m_cipherText.clear();
        m_lockCheck.clear();
    }
    m_dirty = false;
    m_recoveryIdle.stop();
    m_recoveryLatest.stop();
    // The row id just taken over can change the path recoveryFile() gives, so the copy written
    // earlier under the former path goes too.
    RecoveryStore::remove(m_lastRecoveryFile);
    RecoveryStore::remove(recoveryFile());
    m_lastRecoveryFile.clear();
    QFile::remove(m_fiveMinuteFile);
    return out;
}

void EditorController::markChanged()
{
    if (m_loading)
        return;
    m_dirty = true;
    // The idle timer restarts on each change while the other keeps running: with changes at 0, 1,
    // 2, 3 and 4 seconds, idle would fire at 6, but the latest timer fires at 5.
    m_recoveryIdle.start();
    if (!m_recoveryLatest.isActive())
        m_recoveryLatest.start();
}

QString EditorController::recoveryFile() const
{
    return RecoveryStore::filePath(m_programFolder, m_userNo,
                                   RecoveryStore::transcriptKey(m_mode, m_openedId, m_rowId));
}

bool EditorController::writeRecoveryCopy(const Transcript &shown, bool countEditable, const QDateTime &now,
                                         QString *error)
{
    // Either timer may have led here; stopping both keeps the other from asking for a second copy
    // of the same changes.
    m_recoveryIdle.stop();
    m_recoveryLatest.stop();
    if (!m_dirty)
        return false;
    RecoverySnapshot s;
    s.writtenAt = now;
    s.userNo = m_userNo;
    s.openedId = m_openedId;
    s.mode = m_mode;
    s.countEditable = countEditable;
    s.transcript = shown;
    s.transcript.rowId = m_rowId;
    s.transcript.number = m_transcriptNo;
    // A body stored locked is kept as its cipher text only, also while it is
    // open after an unlock that could not check its password (the row is
    // still locked): the copy restores it locked.
    const bool storedLocked = isLocked() || keepsStoredCipher();
    s.transcript.enciphered = storedLocked;
    s.transcript.cipherText = m_cipherText;
    s.transcript.lockCheck = m_lockCheck;
    // The paragraphs hold the readable body, which must not reach the disk for a transcript stored
    // locked.
    if (storedLocked)
        s.transcript.paragraphs.clear();
    const QString path = recoveryFile();
    // The copy under the former path is deleted only after this write succeeds, so a failure
    // leaves the earlier copy to recover from.
    if (!RecoveryStore::write(path, s, error))
        return false;
    // The first save of a transcript gives it a row, and so another copy.
    if (!m_lastRecoveryFile.isEmpty() && m_lastRecoveryFile != path)
        RecoveryStore::remove(m_lastRecoveryFile);
    m_lastRecoveryFile = path;
    return true;
}

std::optional<RecoveryStore::Stored> EditorController::pendingRecovery() const
{
    const QList<RecoveryStore::Stored> copies = RecoveryStore::copiesOf(m_programFolder, m_userNo);
    const QString mine = recoveryFile();
    for (const RecoveryStore::Stored &c : copies)
        if (c.path == mine)
            return c;
    if (m_mode == EditorRequest::Mode::New && m_openedId.trimmed().isEmpty() && !copies.isEmpty())
        return copies.first();
    return std::nullopt;
}

void EditorController::setRecoveryAside(const QString &path, const QDateTime &now)
{
    RecoveryStore::setAside(path, now);
}

// Mode and opened id come from the copy too, so a window opened for a new transcript carries on as
// a correction if that is what the copy holds.
void EditorController::restore(const RecoveryStore::Stored &copy)
{
    const RecoverySnapshot &s = copy.snapshot;
    m_openedId = s.openedId;
    m_mode = s.mode;
    m_rowId = s.transcript.rowId;
    m_transcriptNo = s.transcript.number;
    m_contentEncrypted = s.transcript.enciphered ? 1 : 0;
    m_cipherText = s.transcript.cipherText;
    m_lockCheck = s.transcript.lockCheck;
    m_lastRecoveryFile = copy.path;
    // Still unsaved: the copy stays until the transcript is saved.
    m_dirty = true;
}

// Write the last recovery copy before calling this: the number is emptied at the end, and a later
// snapshot would lack it.
void EditorController::finish()
{
    m_finished = true;
    m_fiveMinutes.stop();
    m_recoveryIdle.stop();
    m_recoveryLatest.stop();
    QFile::remove(m_fiveMinuteFile);
    if (!m_dirty) {
        RecoveryStore::remove(m_lastRecoveryFile);
        RecoveryStore::remove(recoveryFile());
    }
    m_transcriptNo.clear();
    m_personNo.clear();
}

bool EditorController::writeFiveMinuteCopy(const QString &body, QString *error)
{
    if (isLocked() || keepsStoredCipher())
        return !QFile::exists(m_fiveMinuteFile) || QFile::remove(m_fiveMinuteFile);
    return writeFiveMinuteCopy(m_fiveMinuteFile, body, error);
}

bool EditorController::writeFiveMinuteCopy(const QString &path, const QString &body, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString text = body + u"\r\n"_s;
    // Like the program's other files: GBK, four-byte GB18030 for characters
    // GBK lacks, UTF-8 with a byte-order mark for text GB18030 cannot hold, so
    // nothing is lost from the copy.
    return Gbk::writeFileAtomically(path, Gbk::encode(text, Gbk::Encoding::Gbk), error);
}
