#pragma once

#include "printing/reportvalues.h"
#include "printing/transcriptprint.h"

#include <QDialog>

class PagePreview;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class Session;

// What the preview shows: a transcript (as the editor holds it at the moment
// of printing) or the blank form of a kind.
struct PreviewSource
{
    bool blank = false;
    Transcript transcript;
    QString kind;            // the blank form's kind
    int blankPages = 1;
};

// 打印预览: the laid-out pages, printing, PDF and JPG export, zoom, navigation,
// the style window and the signature panel. The blank form's preview is the
// same window in its blank mode (BlankFormPreviewDialog).
class PrintPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    PrintPreviewDialog(Session &session, PreviewSource source, QWidget *parent = nullptr);
    ~PrintPreviewDialog() override;

    const TranscriptPages &pages() const { return m_pages; }
    PagePreview *preview() const { return m_preview; }
    int currentPage() const;
    QString pageIndicator() const;

    // The commands, also reachable from tests.
    void goToTypedPage();
    void applyZoomText(const QString &text);
    bool exportPdf(const QString &fileName);
    QStringList exportJpg(const QString &fileName);
    // Finds a text from the current page on; false when it is not there.
    bool findText(const QString &text);
    void saveSignatureSetting();
    void recompose();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private Q_SLOTS:
    void btnPrintClick();
    void btnPdfClick();
    void btnJpgClick();
    void btnFindClick();
    void btnPageSetupClick();
    void btnStyleClick();
    void btnFullScreenClick();
    void refreshIndicator();

private:
    void buildToolBar();
    void buildSignaturePanel();
    void buildSidePanes();
    void fillSidePanes();
    void drawThumbnails(bool shown);
    QString proposedName(const QString &extension) const;

    Session &m_session;
    PreviewSource m_source;
    TranscriptPages m_pages;
    QPrinter *m_printer = nullptr;

    QToolBar *m_toolBar = nullptr;
    QStatusBar *m_status = nullptr;
    QLabel *m_statusPage = nullptr;
    QLabel *m_statusWork = nullptr;
    PagePreview *m_preview = nullptr;
    QComboBox *m_cmbZoom = nullptr;
    QLineEdit *m_edtPage = nullptr;
    QLabel *m_lblPageCount = nullptr;
    QFrame *m_pnlSignature = nullptr;
    QLineEdit *m_edtSentence = nullptr;
    QLineEdit *m_edtDate = nullptr;
    QTreeWidget *m_outline = nullptr;
    QListWidget *m_thumbnails = nullptr;
    QAction *m_actOutline = nullptr;
    QAction *m_actThumbnails = nullptr;
    int m_findPage = 0;
    int m_findItem = -1;
};

// 预览: the blank form's preview.
class BlankFormPreviewDialog : public PrintPreviewDialog
{
    Q_OBJECT
public:
    BlankFormPreviewDialog(Session &session, const QString &kind, int pages, QWidget *parent = nullptr);
};
