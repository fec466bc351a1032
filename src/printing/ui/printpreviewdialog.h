#pragma once

#include "printing/reportvalues.h"
#include "printing/transcriptprint.h"
#include "printing/ui/previewexport.h"
#include "printing/ui/wordexporter.h"

#include <QDialog>

#include <functional>

class PagePreview;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class Session;
class SignaturePanel;

// What the preview shows: a transcript (as the editor holds it at the moment
// of printing) or the blank form of a kind.
struct PreviewSource
{
    bool blank = false;
    Transcript transcript;
    QString kind; // the blank form's kind
    int blankPages = 1;
    // The version of the stored transcript that is printed (0: not a stored
    // version, such as a blank form): with the style's check codes on, every
    // page carries the code of this version.
    int version = 0;
};

// Form TfrmDYYL (打印预览)
// 打印预览: the laid-out pages, printing, PDF and JPG export, zoom, navigation,
// the style window and the signature panel. The blank form's preview is the
// same window in its blank mode (BlankFormPreviewDialog).
class PrintPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    // Without a Word exporter the Word command is not shown.
    PrintPreviewDialog(Session &session, PreviewSource source, WordExporter *wordExporter = nullptr,
                       QWidget *parent = nullptr);
    ~PrintPreviewDialog() override;

    const TranscriptPages &pages() const { return m_pages; }
    PagePreview *preview() const { return m_preview; }
    int currentPage() const;
    QString pageIndicator() const;
    // A text printed in the foot of every page (the mark of a kept version,
    // VersionMark), kept through every later composition; empty: none.
    void setFootMark(const QString &mark);

public Q_SLOTS:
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
    void print();
    void exportPdfAs();
    void exportJpgAs();
    void exportWord();
    void findAskedText();
    void pageSetup();
    void editStyle();
    void toggleFullScreen();
    void refreshIndicator();

private:
    void buildToolBar();
    QAction *addOutputActions();
    QAction *addViewActions();
    void addPageActions();
    void buildSidePanes();
    void fillSidePanes();
    void drawThumbnails(bool shown);

    Session &m_session;
    PreviewSource m_source;
    QString m_footMark;
    QString m_codeErrorShown;
    WordExporter *m_wordExporter = nullptr;
    TranscriptPages m_pages;
    PreviewExport m_export;

    QToolBar *m_toolBar = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_pageStatusLabel = nullptr;
    QLabel *m_workStatusLabel = nullptr;
    PagePreview *m_preview = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLineEdit *m_pageEdit = nullptr;
    QLabel *m_pageCountLabel = nullptr;
    SignaturePanel *m_signaturePanel = nullptr;
    QTreeWidget *m_outline = nullptr;
    QListWidget *m_thumbnails = nullptr;
    QAction *m_outlineAction = nullptr;
    QAction *m_thumbnailsAction = nullptr;
    int m_findPage = 0;
    int m_findItem = -1;
};
