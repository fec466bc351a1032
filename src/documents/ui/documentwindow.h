#pragma once

#include "documents/ui/documentview.h"

#include <QDialog>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class DocumentToolBar;
class DocumentView;
class QFileSystemWatcher;
class QLabel;
class QPushButton;
class Session;

// Form TfrmCQBG_ole (文书呈请)
// The document window: a document made from a template and filled with a
// person's particulars, or a stored document, edited and then stored in WSBG
// or saved as a file. The document is edited inside the window when the
// embedded editor can be loaded; otherwise the window offers to edit the file
// in the desktop's word processor and reads the file back when it is stored.
class DocumentWindow : public QDialog
{
    Q_OBJECT
public:
    // The document is edited in a view of viewFactory (empty: the program's
    // embedded editor).
    explicit DocumentWindow(Session &session, DocumentViewFactory viewFactory = {}, QWidget *parent = nullptr);
    ~DocumentWindow() override;

    // Prepares a new document from a template: a file name of the template
    // list or the full path of another file. False when the window cannot
    // open (the reason was shown); it must then not be shown.
    bool openTemplate(const QString &templateName, const QString &personNumber);
    // Prepares a stored document (no placeholder is replaced).
    bool openStored(const QString &documentNumber, const QString &personNumber);

    QString templateName() const { return m_templateName; }
    QString personNumber() const { return m_personNumber; }
    QString documentNumber() const { return m_documentNumber; }
    QString documentName() const { return m_documentName; }
    // Edits made since the document was last stored or saved as a file.
    bool hasUnstoredEdits() const { return m_unstored; }
    // The file the document is edited in.
    QString workingFile() const { return m_workFile; }
    DocumentView *embeddedView() const { return m_view; }

    // Test seam: the check that a word processor is at hand for the external
    // editing.
    static void setWordProcessorProbe(std::function<bool()> probe);

public Q_SLOTS:
    void storeDocument();
    void saveAsFile();
    void editExternally();
    void printDocument();

    // Closing waits for a save of the embedded editor to finish.
    void done(int result) override;
    // Escape closes the window as its close button does.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool prepareWorkFolder();
    bool showDocument();
    void workFileChanged();
    // Asks about unstored edits before the window closes: store them, drop
    // them, or stay. True when the window may close.
    // The document's name, or the name proposed from its template.
    QString nameToPropose() const;
    bool mayClose();
    bool storeBeforeClosing();
    // The name dialog; false when it was closed without "确定".
    bool askName(QString *name);
    void releaseDocument();
    bool isSaving() const;
    // Has the embedded editor write the document to the work file (in the
    // background) and then hands the file's bytes to then, empty with the
    // reason when they cannot be had.
    using BytesHandler = std::function<void(const QByteArray &bytes, const QString &error)>;
    void withCurrentBytes(BytesHandler then);
    void showSaving(bool saving);
    void viewSaved(bool ok, const QString &error);
    bool storeBytes(const QString &name, const QByteArray &bytes, QString error);
    bool writeCopy(const QString &target, const QByteArray &bytes);
    // After a store or copy that took the document: what was typed since
    // the editor began saving is still unstored.
    void markStored(const QByteArray &bytes);

    Session &m_session;
    DocumentViewFactory m_viewFactory;
    QString m_templateName;
    QString m_personNumber;
    QString m_documentNumber;
    QString m_documentName;
    QString m_referenceNumber;
    QString m_remark;

    std::unique_ptr<QTemporaryDir> m_workDir;
    QString m_workFile;
    DocumentView *m_view = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
    DocumentToolBar *m_toolBar = nullptr;
    QLabel *m_noteLabel = nullptr;
    QPushButton *m_externalButton = nullptr;
    QWidget *m_area = nullptr;
    BytesHandler m_afterSave;
    bool m_closeWhenSaved = false;
    bool m_savingShown = false;
    bool m_unstored = false;
    QByteArray m_storedDigest;
};
