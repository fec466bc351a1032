/*
 * Keeps the identity, lock and unsaved state of one transcript, while the panes' values stay with
 * the caller. load or restore sets that state, save builds the stored record from it and takes
 * back the row and numbers the store returns. The timers only emit signals; the receiver has to
 * collect the panes' values and call the matching write method. m_contentEncrypted and
 * m_cipherText together tell three cases apart: locked, open, and open with the earlier cipher
 * text still kept.
 */
#include "authoring/editorcontroller.h"

#include "authoring/dictionaryhistory.h"
#include "authoring/transcriptbody.h"
#include "authoring/transcriptstore.h"
#include "core/gbkcodec.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFiveMinutesMs = 300000;
constexpr int kRecoveryIdleMs = 2000;
constexpr int kRecoveryLatestMs = 5000;

} // namespace

EditorController::EditorController(const EditorRequest &request, const QString &programFolder, QObject *parent)
    : QObject(parent), m_openedId(request.transcriptId), m_mode(request.mode),
      m_recoveryFile(RecoveryStore::filePath(programFolder)),
      m_fiveMinuteFile(QDir(programFolder).filePath(u"temp/5分钟保存笔录.txt"_s))
{
    m_fiveMinutes.setInterval(kFiveMinutesMs);
    connect(&m_fiveMinutes, &QTimer::timeout, this, &EditorController::fiveMinuteCopyDue);
    // Unlike the two recovery timers this one repeats, from construction until discard stops it,
    // whether or not anything was changed.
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
}

void EditorController::unlock()
{
    m_contentEncrypted = 0;
    m_cipherText.clear();
    m_lockCheck.clear();
}

// Leaving m_cipherText filled is what makes keepsStoredCipher true; unlock would empty it.
void EditorController::unlockKeepingCipher()
{
    m_contentEncrypted = 0;
}

std::optional<EditorController::Loaded> EditorController::load(QSqlDatabase db, bool carryOver,
                                                               const QString &talkPrefix, QString *error)
{
    QString failure;
    const auto rec = TranscriptStore::load(db, m_openedId, &failure);
    // The failure text separates a failed read from a missing row: both return nothing, but only
    // the first sets error.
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
    // A follow-up talk starts unlocked even when the earlier one is locked, because its body is
    // new.
    m_contentEncrypted = correcting && rec->enciphered ? 1 : 0;
    m_transcriptNo = rec->number;
    m_rowId = rec->rowId;
    if (correcting) {
        out.countText = rec->count;
    } else {
        // A follow-up talk: the next count, and a new row when saved.
        out.countText = QString::number(rec->count.toInt() + 1);
        out.countEditable = false;
        // With the number gone savesInPlace is false for a follow-up, so its first save inserts a
        // row and leaves the earlier talk as it was.
        m_transcriptNo.clear();
        m_rowId.clear();
    }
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

bool EditorController::savesInPlace() const
{
    // Once a first save has brought a number, a new or follow-up transcript updates too, so saving
    // twice does not add a second row.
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
    // While a cipher text is kept, a save the user did not ask for writes it back in place of
    // storedBody. With byUser set, the open body replaces it.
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
    // A failed save returns before any member changes, so a retry works with the same row, number
    // and unsaved state.
    if (!stored.ok) {
        out.error = stored.error;
        return out;
    }
    out.ok = true;
    m_rowId = stored.id;
    m_transcriptNo = stored.transcriptNo;
    m_personNo = stored.personNo;
    DictionaryHistory::write(context.dictionaryFile, DictionaryHistory::writesAfterSave(header), &out.dictionaryError);
    // Leaving here keeps the dirty flag, the timers and the recovery copy, which may hold the only
    // record of the open text.
    if (keepCipher)
        return out; // the open body is not stored yet
    // The open body is stored now. A cipher text left behind would keep keepsStoredCipher true,
    // and the next automatic save would put the old body back.
    if (!isLocked()) {
        m_cipherText.clear();
        m_lockCheck.clear();
    }
    m_dirty = false;
    m_recoveryIdle.stop();
    m_recoveryLatest.stop();
    RecoveryStore::remove(m_recoveryFile);
    return out;
}

void EditorController::markChanged()
{
    if (m_loading)
        return;
    m_dirty = true;
    // Each change restarts the idle timer, but the latest timer only starts when it is not
    // running. Typing a key every second thus keeps pushing the idle timer back, and the copy
    // still falls due after five seconds.
    m_recoveryIdle.start();
    if (!m_recoveryLatest.isActive())
        m_recoveryLatest.start();
}

bool EditorController::writeRecoveryCopy(const QMap<QString, QString> &fields, const QString &body,
                                         const QDateTime &now, QString *error)
{
    // One copy serves both timers, so both stop; the next change starts them again.
    m_recoveryIdle.stop();
    m_recoveryLatest.stop();
    if (!m_dirty)
        return false;
    RecoverySnapshot s;
    s.writtenAt = now;
    // Before a first save there is no row, so the id the editor was opened on is recorded. restore
    // tells the two apart by whether transcriptNo is empty.
    s.transcriptId = m_rowId.isEmpty() ? m_openedId : m_rowId;
    s.mode = m_mode;
    s.transcriptNo = m_transcriptNo;
    s.contentEncrypted = m_contentEncrypted;
    s.cipherText = m_cipherText;
    s.lockCheck = m_lockCheck;
    s.fields = fields;
    s.body = body;
    return RecoveryStore::write(m_recoveryFile, s, error);
}

std::optional<RecoverySnapshot> EditorController::pendingRecovery() const
{
    return RecoveryStore::read(m_recoveryFile);
}

void EditorController::setRecoveryAside(const QDateTime &now)
{
    RecoveryStore::setAside(m_recoveryFile, now);
}

void EditorController::restore(const RecoverySnapshot &copy)
{
    m_openedId = copy.transcriptId;
    m_mode = copy.mode;
    // Without a number the id in the copy is only the transcript the editor was opened on; taking
    // it as the row would tie unsaved work to that one.
    m_rowId = copy.transcriptNo.isEmpty() ? QString() : copy.transcriptId;
    m_transcriptNo = copy.transcriptNo;
    m_contentEncrypted = copy.contentEncrypted;
    m_cipherText = copy.cipherText;
    m_lockCheck = copy.lockCheck;
    // Still unsaved: the copy stays until the transcript is saved.
    m_dirty = true;
}

void EditorController::discard()
{
    m_transcriptNo.clear();
    m_personNo.clear();
    m_fiveMinutes.stop();
    m_recoveryIdle.stop();
    m_recoveryLatest.stop();
    RecoveryStore::remove(m_recoveryFile);
    m_dirty = false;
}

bool EditorController::writeFiveMinuteCopy(const QString &path, const QString &body, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString text = body + u"\r\n"_s;
    // Like the program's other files: GBK, four-byte GB18030 for characters
    // GBK lacks, UTF-8 with a byte-order mark for text GB18030 cannot hold, so
    // nothing is lost from the copy.
    return gbk::writeFileAtomically(path, gbk::encode(text, gbk::Encoding::Gbk), error);
}
