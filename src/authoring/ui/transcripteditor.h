#pragma once

#include "authoring/recoverystore.h"
#include "authoring/subjectrecord.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class Session;
class HeaderPane;
class QaBodyEditor;
class QaHighlighter;
class BodyToolbar;
class ReadAloud;
class QPushButton;
class QToolButton;

// What other areas of the program hang into the editor. Each is optional; an
// unset hook leaves its button without effect.
struct EditorHooks
{
    // "打印笔录(&P)": called after a successful silent save.
    std::function<void(class TranscriptEditor &)> printPreview;
    std::function<void(TranscriptEditor &)> lawSearch;
    std::function<void(TranscriptEditor &)> recording;
    // "加密"/"解密"; the editor's contentEncrypted/cipherText are set through
    // setEncryptedBody/setPlainBody.
    std::function<void(TranscriptEditor &)> encryption;
    // Replaces the person picker (PersonPickerDialog): answers the chosen person number,
    // empty for none.
    std::function<QString(TranscriptEditor &)> pickPerson;
    // The template pane: build it into the given container; talk type changes.
    std::function<void(TranscriptEditor &, QWidget *container)> buildTemplatePane;
    std::function<void(TranscriptEditor &, const QString &talkType)> talkTypeChanged;
    // Closes the answer picker (before a save and when the window closes).
    std::function<void(TranscriptEditor &)> closeAnswerPicker;
};

// The transcript editor (笔录制作): the header, the question/answer body and the
// template pane. One window at a time, modeless, destroyed when closed.
class TranscriptEditor : public QWidget
{
    Q_OBJECT
public:
    // Opens the editor or brings the open one to the front (without reloading).
    static TranscriptEditor *open(Session &session, QWidget *parent = nullptr);
    static TranscriptEditor *instance();
    static EditorHooks &hooks();

    explicit TranscriptEditor(Session &session, QWidget *parent = nullptr);
    ~TranscriptEditor() override;

    // The editor values read by the print preview, the recording and the
    // encryption commands.
    QString currentTranscriptNo() const { return m_transcriptNo; }
    QString currentPersonNo() const { return m_personNo; }
    int contentEncrypted() const { return m_contentEncrypted; }
    QString cipherText() const { return m_cipherText; }
    QString lockCheck() const { return m_lockCheck; }
    QString currentRowId() const { return m_rowId; }
    HeaderPane *header() const { return m_header; }
    QaBodyEditor *body() const { return m_body; }
    BodyToolbar *toolbar() const { return m_toolbar; }
    ReadAloud *readAloud() const { return m_readAloud; }
    QStringList bodyLines() const;
    Session &session() const { return m_session; }

    // The locked body and the check value of its password, saved together
    // with the transcript.
    void setEncryptedBody(const QString &cipherText, const QString &lockCheck);
    void setPlainBody(const QString &text);

    bool saveTranscript(bool showSuccess);
    void loadTranscript();
    void applyKind(bool userChange);

    // Panes: the header, the templates, both (F5).
    void toggleHeaderPane();
    void toggleTemplatePane();
    void toggleFullScreenEditing();
    // Folds the template pane when the window would not fit on the screen.
    void fitToScreen();
    bool headerPaneVisible() const;
    bool templatePaneVisible() const;

    // The 5-minute copy and the crash-recovery copy (written by their timers;
    // callable directly).
    bool writeFiveMinuteCopy();
    bool writeRecoveryCopy();
    QString recoveryFile() const;
    bool hasUnsavedChanges() const { return m_dirty; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    QWidget *buildBottomBar();
    void installShortcuts();
    void create();
    void offerRecovery();
    void markChanged();
    void lookUpIdCard(const QString &number);
    void pickPerson();
    // Shows a person found in the register (or reports the lookup's failure).
    void showFoundPerson(const std::optional<SubjectRecord::Found> &person, const QString &error);
    void talkTypeChanged(const QString &type);
    void print();
    bool showCheckFailure();
    QString encryptButtonText() const;

    Session &m_session;
    HeaderPane *m_header = nullptr;
    QaBodyEditor *m_body = nullptr;
    QaHighlighter *m_highlighter = nullptr;
    BodyToolbar *m_toolbar = nullptr;
    ReadAloud *m_readAloud = nullptr;
    QWidget *m_headerContainer = nullptr;
    QWidget *m_templateColumn = nullptr;
    QWidget *m_templatePane = nullptr;
    QToolButton *m_headerStrip = nullptr;
    QToolButton *m_templateStrip = nullptr;
    QPushButton *m_btnEncrypt = nullptr;

    QString m_transcriptNo;
    QString m_personNo;
    QString m_rowId;
    int m_contentEncrypted = 0;
    QString m_cipherText;
    QString m_lockCheck;
    QString m_openedId;
    QString m_openedMode;

    QTimer m_fiveMinutes;
    QTimer m_recoveryIdle;
    QTimer m_recoveryLatest;
    bool m_dirty = false;
    bool m_loading = false;
};
