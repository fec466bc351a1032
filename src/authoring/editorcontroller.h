#pragma once

#include "authoring/editorrequest.h"
#include "authoring/recoverystore.h"
#include "authoring/savecheck.h"
#include "core/transcript.h"

#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

#include <optional>

// The transcript behind the editor's panes, without any widget: which row it
// is, whether its body is locked, loading and saving it, and the two copies
// of unsaved work (the crash-recovery copy a few seconds after a change and at
// every end of the window, the 5-minute copy of the body). The window shows
// what it answers and hands it the panes' values.
class EditorController : public QObject
{
    Q_OBJECT
public:
    // userNo: the logged-in user, whose recovery copies the editor writes and offers.
    EditorController(const EditorRequest &request, const QString &programFolder, const QString &userNo,
                     QObject *parent = nullptr);

    EditorRequest::Mode mode() const { return m_mode; }
    QString openedId() const { return m_openedId; }
    QString transcriptNo() const { return m_transcriptNo; }
    QString personNo() const { return m_personNo; }
    QString rowId() const { return m_rowId; }
    void setPersonNo(const QString &personNo) { m_personNo = personNo; }
    // Forgets the row and the lock (a new transcript, a closing window).
    void clear();

    // The lock of the body: the cipher text and the check value of its
    // password, saved together with the transcript.
    bool isLocked() const { return m_contentEncrypted == 1; }
    int contentEncrypted() const { return m_contentEncrypted; }
    QString cipherText() const { return m_cipherText; }
    QString lockCheck() const { return m_lockCheck; }
    // Locking also removes the 5-minute copy: it held the body in the clear.
    void lock(const QString &cipherText, const QString &lockCheck);
    void unlock();
    // An unlock whose password could not be verified: the body is open, but
    // the stored cipher text is kept and written again by every save until the
    // user saves with the save button.
    void unlockKeepingCipher();
    bool keepsStoredCipher() const { return m_contentEncrypted == 0 && !m_cipherText.isEmpty(); }

    // A stored transcript as the editor shows it.
    struct Loaded
    {
        Transcript transcript;
        QString countText; // the talk count shown
        bool countEditable = true;
        bool withTimes = true;         // the stored times, else now
        QString bodyText;              // correcting: the editor text (or the locked placeholder)
        QStringList carriedLines;      // a follow-up talk: lines carried over from the last one
        bool lockedNotCarried = false; // a follow-up talk of a locked body: nothing carried over
    };
    // Loads the transcript the editor was opened on: corrected in place, or the
    // start of a follow-up talk (next count, no row yet, carried lines when
    // carryOver). Nothing when there is no such row; error set on failure.
    std::optional<Loaded> load(QSqlDatabase db, bool carryOver, const QString &talkPrefix, QString *error);

    // Whether a save updates the row rather than inserting one.
    bool savesInPlace() const;
    static SaveCheck::Result check(const Transcript &header, bool idCardCheck, const QDate &today);

    struct SaveContext
    {
        bool longDatetime = true;
        QString adminNo;
        QString loginUserNo;
        QDateTime now;
        QString dictionaryFile; // the interviewer and place history is written here
        bool byUser = false;    // the save button (not a save before printing, locking, ...)
    };
    struct Saved
    {
        bool ok = false;
        QString error;           // the store failed: nothing was saved
        QString dictionaryError; // saved, but the history was not written
    };
    // Stores the header with the editor's body (the cipher text instead when
    // locked, or when a kept cipher text is not replaced by the user's save);
    // on success the row and numbers are taken over and, when the body shown
    // was stored, the work counts as saved and the recovery copy is removed.
    Saved save(QSqlDatabase db, Transcript header, const QString &storedBody, const SaveContext &context);

    // Changes made while loading are not the user's.
    void setLoading(bool loading) { m_loading = loading; }
    // A change by the user: the recovery copy becomes due.
    void markChanged();
    bool hasUnsavedChanges() const { return m_dirty; }
    // What is shown now counts as saved (a freshly opened transcript).
    void setUnchanged() { m_dirty = false; }

    // The recovery copy this editor writes now (per user and transcript).
    QString recoveryFile() const;
    // Writes the recovery copy of unsaved work (false when there is none or
    // it could not be written: error says why). shown: the header as typed,
    // with the editor's lines as paragraphs; the row and the lock are the
    // controller's.
    bool writeRecoveryCopy(const Transcript &shown, bool countEditable, const QDateTime &now, QString *error = nullptr);
    // The copy to offer when the window opens: this user's copy of the
    // transcript the window was opened on; a window opened for a new
    // transcript offers the user's latest copy of any transcript.
    std::optional<RecoveryStore::Stored> pendingRecovery() const;
    void setRecoveryAside(const QString &path, const QDateTime &now);
    // Takes over the row and the lock of a restored copy; the work stays unsaved.
    void restore(const RecoveryStore::Stored &copy);
    // The window closes (the user confirmed): no timer runs, the 5-minute
    // copy is removed, and a recovery copy of unsaved work stays for the
    // next opening.
    void finish();
    bool isFinished() const { return m_finished; }

    // The 5-minute copy of the body: GBK, or UTF-8 with a byte-order mark
    // when GBK cannot hold the text.
    static bool writeFiveMinuteCopy(const QString &path, const QString &body, QString *error);
    // The 5-minute copy of this editor: never of a body stored locked (the
    // copy is removed instead).
    bool writeFiveMinuteCopy(const QString &body, QString *error);
    QString fiveMinuteFile() const { return m_fiveMinuteFile; }

Q_SIGNALS:
    void recoveryCopyDue();
    void fiveMinuteCopyDue();

private:
    QString m_openedId;
    EditorRequest::Mode m_mode = EditorRequest::Mode::New;
    QString m_programFolder;
    QString m_userNo;
    QString m_lastRecoveryFile; // the copy written or restored last
    QString m_fiveMinuteFile;
    QString m_transcriptNo;
    QString m_personNo;
    QString m_rowId;
    int m_contentEncrypted = 0;
    QString m_cipherText;
    QString m_lockCheck;
    bool m_dirty = false;
    bool m_loading = false;
    bool m_finished = false;
    QTimer m_fiveMinutes;
    QTimer m_recoveryIdle;
    QTimer m_recoveryLatest;
};
