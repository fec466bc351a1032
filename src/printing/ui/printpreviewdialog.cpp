#include "printing/ui/printpreviewdialog.h"

#include "printing/versionmark.h"

#include "core/clock.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/utilities.h"
#include "printing/imageexport.h"
#include "printing/previewlogic.h"
#include "printing/printstylesave.h"
#include "printing/ui/pagepreview.h"
#include "printing/ui/printstyledialog.h"
#include "printing/ui/signaturepanel.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QAction *toolAction(QToolBar *bar, const char *name, const QString &text, const QString &hint = {})
{
    QAction *a = bar->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint.isEmpty() ? text : hint);
    return a;
}

} // namespace

PrintPreviewDialog::PrintPreviewDialog(Session &session, PreviewSource source, WordExporter *wordExporter,
                                       QWidget *parent)
    : QDialog(parent), m_session(session), m_source(std::move(source)), m_wordExporter(wordExporter),
      m_export(m_session, m_source, m_pages)
{
    setObjectName(QStringLiteral("TfrmDYYL"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    // Maximised; the size of the screen also where no window manager maximises.
    if (screen())
        resize(screen()->availableSize());
    setWindowState(Qt::WindowMaximized);

    m_preview = new PagePreview(this);
    m_preview->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_preview, &PagePreview::currentPageChanged, this, &PrintPreviewDialog::refreshIndicator);
    buildToolBar();
    buildSidePanes();
    m_signaturePanel = new SignaturePanel(this);
    m_signaturePanel->hide();
    connect(m_signaturePanel, &SignaturePanel::saveRequested, this, &PrintPreviewDialog::saveSignatureSetting);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_pageStatusLabel = new QLabel(m_statusBar);
    m_pageStatusLabel->setObjectName(QStringLiteral("lblStatusPage"));
    m_workStatusLabel = new QLabel(m_statusBar);
    m_workStatusLabel->setObjectName(QStringLiteral("lblStatusWork"));
    m_statusBar->addWidget(m_pageStatusLabel, 1);
    m_statusBar->addWidget(m_workStatusLabel, 2);
    if (logicalDpiY() > 96)
        m_statusBar->setFixedHeight(24);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_outline);
    splitter->addWidget(m_thumbnails);
    splitter->addWidget(m_preview);
    splitter->setStretchFactor(2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_signaturePanel);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_statusBar);

    recompose();
}

PrintPreviewDialog::~PrintPreviewDialog() = default;

void PrintPreviewDialog::setFootMark(const QString &mark)
{
    m_footMark = mark;
    recompose();
}

void PrintPreviewDialog::exportWord()
{
    if (!m_wordExporter)
        return;
    QPointer<QLabel> status = m_workStatusLabel;
    m_wordExporter->exportWord(this, m_source, [status](bool busy) {
        if (!status)
            return;
        if (busy) {
            status->setText(QStringLiteral("正在导出，请稍后..."));
        } else {
            // The note stays for two seconds after the document is written.
            QTimer::singleShot(2000, status, [status] {
                if (status)
                    status->clear();
            });
        }
    });
}

// The output commands: print, the exports, the export folder, find. The PDF
// export's action.
QAction *PrintPreviewDialog::addOutputActions()
{
    QAction *print = toolAction(m_toolBar, "btnPrint", QStringLiteral("打印"),
                                QStringLiteral("打印(请将打印效果、质量调整为600dpi)"));
    QAction *pdf = toolAction(m_toolBar, "btnPdf", QStringLiteral("导出PDF"), QStringLiteral("导出PDF文件"));
    QAction *jpg = toolAction(m_toolBar, "btnJpg", QStringLiteral("导出JPG"), QStringLiteral("导出JPG文件"));
    QAction *word = toolAction(m_toolBar, "btnWord", QStringLiteral("导出WORD"), QStringLiteral("导出WORD文件"));
    word->setVisible(m_wordExporter != nullptr);
    QAction *browse =
        toolAction(m_toolBar, "btnBrowse", QStringLiteral("导出文件夹"), QStringLiteral("浏览导出的文件"));
    QAction *find = toolAction(m_toolBar, "btnFind", QStringLiteral("查找"));

    connect(print, &QAction::triggered, this, &PrintPreviewDialog::print);
    connect(pdf, &QAction::triggered, this, &PrintPreviewDialog::exportPdfAs);
    connect(jpg, &QAction::triggered, this, &PrintPreviewDialog::exportJpgAs);
    connect(word, &QAction::triggered, this, &PrintPreviewDialog::exportWord);
    connect(browse, &QAction::triggered, this, [this] { m_export.browseExportFolder(); });
    connect(find, &QAction::triggered, this, &PrintPreviewDialog::findAskedText);
    return pdf;
}

// The view commands: zoom, full screen, the side panes, the page set-up and
// style, the signature hints. The style's action.
QAction *PrintPreviewDialog::addViewActions()
{
    QAction *zoomIn = toolAction(m_toolBar, "btnZoomIn", QStringLiteral("放大"));
    QAction *zoomOut = toolAction(m_toolBar, "btnZoomOut", QStringLiteral("缩小"));
    m_zoomBox = new QComboBox(m_toolBar);
    m_zoomBox->setObjectName(QStringLiteral("cmbZoom"));
    m_zoomBox->setAccessibleName(QStringLiteral("显示比例"));
    m_zoomBox->setEditable(true);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    m_zoomBox->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                         QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("页宽"),
                         QStringLiteral("整页")});
    m_zoomBox->setCurrentText(QStringLiteral("100%"));
    m_toolBar->addWidget(m_zoomBox);
    QAction *fullScreen = toolAction(m_toolBar, "btnFullScreen", QStringLiteral("全屏"));
    fullScreen->setShortcut(Qt::Key_F11);
    m_outlineAction = toolAction(m_toolBar, "btnOutline", QStringLiteral("报表大纲"));
    m_thumbnailsAction = toolAction(m_toolBar, "btnThumbnails", QStringLiteral("缩略图"));
    m_outlineAction->setCheckable(true);
    m_thumbnailsAction->setCheckable(true);
    QAction *pageSetup = toolAction(m_toolBar, "btnPageSetup", QStringLiteral("页面设置"));
    QAction *style = toolAction(m_toolBar, "btnStyle", QStringLiteral("样式设置"));
    QAction *signature = toolAction(m_toolBar, "btnSignature", QStringLiteral("签字提示"));
    signature->setCheckable(true);

    connect(zoomIn, &QAction::triggered, this, [this] {
        m_preview->setZoom(m_preview->zoom() + Preview::kZoomStep);
        m_zoomBox->setCurrentText(Preview::zoomText(m_preview->zoom()));
    });
    connect(zoomOut, &QAction::triggered, this, [this] {
        m_preview->setZoom(m_preview->zoom() - Preview::kZoomStep);
        m_zoomBox->setCurrentText(Preview::zoomText(m_preview->zoom()));
    });
    connect(m_zoomBox, &QComboBox::textActivated, this, &PrintPreviewDialog::applyZoomText);
    connect(fullScreen, &QAction::triggered, this, &PrintPreviewDialog::toggleFullScreen);
    connect(m_outlineAction, &QAction::toggled, this, [this](bool on) {
        m_outline->setVisible(on);
        if (on)
            m_thumbnailsAction->setChecked(false);
    });
    connect(m_thumbnailsAction, &QAction::toggled, this, [this](bool on) {
        m_thumbnails->setVisible(on);
        if (on)
            m_outlineAction->setChecked(false);
        drawThumbnails(on);
    });
    connect(pageSetup, &QAction::triggered, this, &PrintPreviewDialog::pageSetup);
    connect(style, &QAction::triggered, this, &PrintPreviewDialog::editStyle);
    connect(signature, &QAction::toggled, this, [this](bool on) { m_signaturePanel->setVisible(on); });
    return style;
}

// Paging: first, previous, the page number typed, next, last.
void PrintPreviewDialog::addPageActions()
{
    QAction *first = toolAction(m_toolBar, "btnFirst", QStringLiteral("首页"));
    QAction *prev = toolAction(m_toolBar, "btnPrev", QStringLiteral("前页"));
    m_pageEdit = new QLineEdit(m_toolBar);
    m_pageEdit->setObjectName(QStringLiteral("edtPage"));
    m_pageEdit->setAccessibleName(QStringLiteral("页码"));
    m_pageEdit->setMaximumWidth(44);
    m_pageEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pageEdit));
    m_toolBar->addWidget(m_pageEdit);
    m_pageCountLabel = new QLabel(QStringLiteral("/0"), m_toolBar);
    m_pageCountLabel->setObjectName(QStringLiteral("lblPageCount"));
    m_toolBar->addWidget(m_pageCountLabel);
    QAction *next = toolAction(m_toolBar, "btnNext", QStringLiteral("次页"));
    QAction *last = toolAction(m_toolBar, "btnLast", QStringLiteral("末页"));

    connect(first, &QAction::triggered, this, [this] { m_preview->goToPage(1); });
    connect(prev, &QAction::triggered, this, [this] { m_preview->goToPage(m_preview->currentPage() - 1); });
    connect(next, &QAction::triggered, this, [this] { m_preview->goToPage(m_preview->currentPage() + 1); });
    connect(last, &QAction::triggered, this, [this] { m_preview->goToPage(m_preview->pageCount()); });
    connect(m_pageEdit, &QLineEdit::textEdited, this, &PrintPreviewDialog::goToTypedPage);
}

void PrintPreviewDialog::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    // Every button shows on a 1366x768 screen, also at 125 % scaling: narrow
    // margins round the captions, the long captions short (the tool tip says
    // them in full).
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; }"));
    QAction *pdf = addOutputActions();
    m_toolBar->addSeparator();
    QAction *style = addViewActions();
    m_toolBar->addSeparator();
    addPageActions();
    m_toolBar->addSeparator();
    QAction *closeAction = toolAction(m_toolBar, "btnClose", QStringLiteral("关闭(&X)"));
    // A tool button shows the caption without its mnemonic, so the Alt+X the
    // caption promises is the action's own shortcut.
    closeAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    for (QAction *a : m_toolBar->actions()) {
        if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a)))
            button->setFixedWidth(button->fontMetrics().horizontalAdvance(QString(a->text()).remove(u'&')) + 10);
    }

    connect(closeAction, &QAction::triggered, this, &QDialog::reject);

    connect(m_preview, &QWidget::customContextMenuRequested, this, [this, pdf, style](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("打印(&P)"), this, &PrintPreviewDialog::print);
        menu.addAction(QStringLiteral("导出JPG图片"), this, &PrintPreviewDialog::exportJpgAs);
        menu.addAction(pdf);
        menu.addAction(style);
        menu.exec(m_preview->mapToGlobal(at));
    });
}

void PrintPreviewDialog::buildSidePanes()
{
    m_outline = new QTreeWidget(this);
    m_outline->setObjectName(QStringLiteral("tvOutline"));
    m_outline->setHeaderHidden(true);
    m_outline->setMaximumWidth(200);
    m_outline->hide();
    connect(m_outline, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { m_preview->goToPage(item->data(0, Qt::UserRole).toInt()); });
    m_thumbnails = new QListWidget(this);
    m_thumbnails->setObjectName(QStringLiteral("lstThumbnails"));
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setIconSize(QSize(120, 170));
    m_thumbnails->setMaximumWidth(170);
    m_thumbnails->hide();
    connect(m_thumbnails, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { m_preview->goToPage(item->data(Qt::UserRole).toInt()); });
}

void PrintPreviewDialog::recompose()
{
    if (m_source.blank)
        m_pages = composeBlankForm(m_session.paths.programFolder, m_source.kind, m_source.blankPages);
    else
        m_pages = composeTranscript(m_session.paths.programFolder, m_source.transcript);
    if (!m_pages.ok) {
        m_preview->setModel(nullptr);
        showTableMessage(24, m_pages.error);
    } else {
        VersionMark::addToPages(m_pages.result.model, m_footMark);
        if (!m_source.blank) {
            const Transcript &t = m_source.transcript;
            m_pages.checkCodes = PageCodes::stamp(m_pages.result.model, m_pages.values.checkCodes,
                                                  m_session.paths.programFolder, t.rowId, t.number, m_source.version);
            // Said once, not again at every composition of the same pages.
            if (!m_pages.checkCodes.error.isEmpty() && m_pages.checkCodes.error != m_codeErrorShown)
                showMessage({QStringLiteral("提示"), m_pages.checkCodes.error, MsgIcon::Error, MsgButtons::Ok});
            m_codeErrorShown = m_pages.checkCodes.error;
        }
        m_preview->setModel(&m_pages.result.model);
    }
    // The blank form has no end date: its panel shows today's date.
    m_signaturePanel->setSentence(Preview::confirmationSentence(m_pages.style.dyqmts));
    m_signaturePanel->setDateLine(
        Preview::signatureDateLine(m_source.blank ? QDate() : m_source.transcript.end.date(), Clock::today()));
    fillSidePanes();
    refreshIndicator();
}

void PrintPreviewDialog::fillSidePanes()
{
    m_outline->clear();
    m_thumbnails->clear();
    const int count = m_preview->pageCount();
    for (int page = 1; page <= count; ++page) {
        auto *item = new QTreeWidgetItem(m_outline, {QStringLiteral("第%1页").arg(page)});
        item->setData(0, Qt::UserRole, page);
        auto *thumb = new QListWidgetItem(QString::number(page), m_thumbnails);
        thumb->setData(Qt::UserRole, page);
    }
    drawThumbnails(m_thumbnailsAction->isChecked());
}

void PrintPreviewDialog::drawThumbnails(bool shown)
{
    // The pictures are drawn when the pane is first shown.
    if (!shown || !m_pages.ok)
        return;
    for (int i = 0; i < m_thumbnails->count(); ++i) {
        QListWidgetItem *item = m_thumbnails->item(i);
        if (item->icon().isNull())
            item->setIcon(QPixmap::fromImage(Printing::renderPage(m_pages.result.model, i, 18)));
    }
}

int PrintPreviewDialog::currentPage() const
{
    return m_preview->currentPage();
}

QString PrintPreviewDialog::pageIndicator() const
{
    return m_pageStatusLabel->text();
}

void PrintPreviewDialog::refreshIndicator()
{
    const int total = m_preview->pageCount();
    const int current = m_preview->currentPage();
    m_pageStatusLabel->setText(QStringLiteral("页 ") + QString::number(current) + QStringLiteral(" / ") +
                               QString::number(total));
    m_pageCountLabel->setText(u'/' + QString::number(total));
    if (!m_pageEdit->hasFocus())
        m_pageEdit->setText(QString::number(current));
}

void PrintPreviewDialog::goToTypedPage()
{
    const auto page = Preview::clampTypedPage(m_pageEdit->text(), m_preview->pageCount());
    if (!page)
        return;
    m_preview->goToPage(*page);
    m_pageEdit->setText(QString::number(*page));
    refreshIndicator();
}

void PrintPreviewDialog::applyZoomText(const QString &text)
{
    if (text == QStringLiteral("页宽"))
        m_preview->fitWidth();
    else if (text == QStringLiteral("整页"))
        m_preview->fitPage();
    else if (const auto zoom = Preview::parseZoom(text))
        m_preview->setZoom(*zoom);
    m_zoomBox->setCurrentText(Preview::zoomText(m_preview->zoom()));
    refreshIndicator();
}

bool PrintPreviewDialog::exportPdf(const QString &fileName)
{
    return m_export.exportPdf(fileName);
}

QStringList PrintPreviewDialog::exportJpg(const QString &fileName)
{
    return m_export.exportJpg(fileName);
}

void PrintPreviewDialog::exportPdfAs()
{
    m_export.exportPdfAs(this);
}

void PrintPreviewDialog::exportJpgAs()
{
    m_export.exportJpgAs(this);
}

void PrintPreviewDialog::print()
{
    m_export.print(this);
}

void PrintPreviewDialog::pageSetup()
{
    m_export.pageSetup(this);
}

bool PrintPreviewDialog::findText(const QString &text)
{
    if (!m_pages.ok || text.isEmpty())
        return false;
    const auto &pages = m_pages.result.model.pages;
    int startPage = std::max(1, m_findPage ? m_findPage : m_preview->currentPage());
    int startItem = m_findPage ? m_findItem + 1 : 0;
    for (int p = startPage; p <= pages.size(); ++p, startItem = 0) {
        const Printing::Page &page = pages[p - 1];
        const int texts = static_cast<int>(page.texts.size());
        for (int i = startItem; i < texts + page.body.size(); ++i) {
            const bool isText = i < texts;
            const QString &s = isText ? page.texts[i].text : page.body[i - texts].text;
            if (!s.contains(text))
                continue;
            m_findPage = p;
            m_findItem = i;
            m_preview->goToPage(p);
            m_preview->setHighlight(p, isText ? page.texts[i].rect : page.body[i - texts].row);
            refreshIndicator();
            return true;
        }
    }
    m_findPage = 0;
    m_findItem = -1;
    m_preview->setHighlight(0, {});
    return false;
}

void PrintPreviewDialog::findAskedText()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("查找"), QStringLiteral("查找内容："),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok && !findText(text))
        showTableMessage(24, QStringLiteral("找不到“") + text + QStringLiteral("”"));
}

void PrintPreviewDialog::editStyle()
{
    PrintStyle style = styleAsPlaced(m_pages.style, m_pages.result.placed);
    PrintStyleDialog window(m_session.paths.programFolder, style, this);
    if (window.exec() == QDialog::Accepted)
        recompose();
}

void PrintPreviewDialog::toggleFullScreen()
{
    const bool full = !isFullScreen();
    m_toolBar->setVisible(!full);
    m_statusBar->setVisible(!full);
    if (full)
        showFullScreen();
    else
        showMaximized();
}

void PrintPreviewDialog::saveSignatureSetting()
{
    const QString file = styleFilePath(m_session.paths.programFolder, m_pages.style.suffix);
    QString error;
    if (!writeIni(file, QStringLiteral("其他设置"), QStringLiteral("dyqmts"), m_signaturePanel->sentence(), &error)) {
        showFailure(error);
        return;
    }
    m_pages.style.dyqmts = m_signaturePanel->sentence();
    showTableMessage(24, QStringLiteral("保存成功"));
}

void PrintPreviewDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F11) {
        toggleFullScreen();
        return;
    }
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        toggleFullScreen();
        return;
    }
    QDialog::keyPressEvent(event);
}
