#pragma once

#include "authoring/editorcontroller.h"
#include "authoring/editorrequest.h"
#include "authoring/subjectrecord.h"

#include <QPointer>
#include <QWidget>

class EditorLinks;
class Session;
class HeaderPane;
class QaBodyEditor;
class BodyPane;
class BodyToolbar;
class ReadAloud;
class TemplatePane;
class QLabel;
class QPushButton;
class QToolButton;

// The transcript editor (笔录制作): the header, the question/answer body and the
// template pane. One window at a time, modeless, destroyed when closed.
//
// "法规查询" and "录像拍照" belong to windows of other parts of the program,
// reached through links; without them both buttons stay disabled ("尚未提供").
// Form TfrmXWBL (笔录制作)
class TranscriptEditor : public QWidget
{
    Q_OBJECT
public:
    TranscriptEditor(Session &session, const EditorRequest &request, EditorLinks *links = nullptr,
                     QWidget *parent = nullptr);
    ~TranscriptEditor() override;

    // The editor values read by the print preview, the recording and the
    // encryption commands.
    QString currentTranscriptNo() const { return m_controller->transcriptNo(); }
    QString currentPersonNo() const { return m_controller->personNo(); }
    int contentEncrypted() const { return m_controller->contentEncrypted(); }
    QString cipherText() const { return m_controller->cipherText(); }
    QString lockCheck() const { return m_controller->lockCheck(); }
    QString currentRowId() const { return m_controller->rowId(); }
    EditorController *controller() const { return m_controller; }
    HeaderPane *header() const { return m_header; }
    QaBodyEditor *body() const { return m_body; }
    BodyToolbar *toolbar() const { return m_toolbar; }
    ReadAloud *readAloud() const { return m_readAloud; }
    TemplatePane *templatePane() const { return m_templates; }
    EditorRequest::Mode mode() const { return m_controller->mode(); }
    QStringList bodyLines() const;
    Session &session() const { return m_session; }

    // The locked body and the check value of its password, saved together
    // with the transcript.
    void setEncryptedBody(const QString &cipherText, const QString &lockCheck);
    // The status line after an unlock that could not verify the password.
    static QString unverifiedUnlockNote();
    // Shows the unlocked body. verified false: the password could not be
    // checked, so the stored cipher text stays until the user saves.
    void setPlainBody(const QString &text, bool verified = true);

    bool saveTranscript(bool showSuccess);
    void loadTranscript();
    void applyKind(bool userChange);
    // Closes the template pane's answer picker (before a save, an encryption
    // and when the window closes).
    void closeAnswerPicker();

    // Panes: the header, the templates, both (F5).
    void toggleHeaderPane();
    void toggleTemplatePane();
    void toggleFullScreenEditing();
    // Folds the template pane when the window would not fit on the screen.
    void fitToScreen();
    bool headerPaneVisible() const;
    bool templatePaneVisible() const;

    // The 5-minute copy and the crash-recovery copy (written by their timers,
    // the recovery copy also at every end of the window and of the program;
    // callable directly).
    bool writeFiveMinuteCopy();
    bool writeRecoveryCopy(QString *error = nullptr);
    QString recoveryFile() const;
    bool hasUnsavedChanges() const { return m_controller->hasUnsavedChanges(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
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
    // The note line above the bottom buttons; hidden while empty.
    void setStatus(const QString &note);

    Session &m_session;
    EditorLinks *m_links = nullptr;
    EditorController *m_controller = nullptr;
    HeaderPane *m_header = nullptr;
    QaBodyEditor *m_body = nullptr;
    BodyPane *m_bodyPane = nullptr;
    BodyToolbar *m_toolbar = nullptr;
    ReadAloud *m_readAloud = nullptr;
    QWidget *m_headerContainer = nullptr;
    QWidget *m_templateColumn = nullptr;
    QWidget *m_templatePane = nullptr;
    TemplatePane *m_templates = nullptr;
    QToolButton *m_headerStrip = nullptr;
    QToolButton *m_templateStrip = nullptr;
    QPushButton *m_encryptButton = nullptr;
    QPushButton *m_lawSearchButton = nullptr;
    QPushButton *m_recordingButton = nullptr;
    QLabel *m_statusLine = nullptr; // notes on the loaded transcript
};
