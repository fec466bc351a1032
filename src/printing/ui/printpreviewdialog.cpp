#include "printing/ui/printpreviewdialog.h"

#include "core/clock.h"
#include "core/messages.h"
#include "core/pubtool.h"
#include "core/session.h"
#include "core/ui/filedialogs.h"
#include "core/ui/shellopen.h"
#include "printing/imageexport.h"
#include "printing/pagepainter.h"
#include "printing/previewlogic.h"
#include "printing/ui/printstyledialog.h"
#include "printing/ui/pagepreview.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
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

PrintPreviewDialog::PrintPreviewDialog(Session &session, PreviewSource source, QWidget *parent)
    : QDialog(parent), m_session(session), m_source(std::move(source))
{
    setObjectName(QStringLiteral("TfrmDYYL"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    // Maximised; the size of the screen also where no window manager maximises.
    if (screen())
        resize(screen()->availableSize());
    setWindowState(Qt::WindowMaximized);
    m_printer = new QPrinter(QPrinter::HighResolution);
    m_printer->setPageSize(QPageSize(QPageSize::A4));

    m_preview = new PagePreview(this);
    m_preview->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_preview, &PagePreview::currentPageChanged, this, &PrintPreviewDialog::refreshIndicator);
    buildToolBar();
    buildSidePanes();
    buildSignaturePanel();

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_statusPage = new QLabel(m_status);
    m_statusPage->setObjectName(QStringLiteral("lblStatusPage"));
    m_statusWork = new QLabel(m_status);
    m_statusWork->setObjectName(QStringLiteral("lblStatusWork"));
    m_status->addWidget(m_statusPage, 1);
    m_status->addWidget(m_statusWork, 2);
    if (logicalDpiY() > 96)
        m_status->setFixedHeight(24);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_outline);
    splitter->addWidget(m_thumbnails);
    splitter->addWidget(m_preview);
    splitter->setStretchFactor(2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_pnlSignature);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);

    recompose();
}

PrintPreviewDialog::~PrintPreviewDialog()
{
    delete m_printer;
}

void PrintPreviewDialog::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    QAction *print = toolAction(m_toolBar, "btnPrint", QStringLiteral("打印"),
                               QStringLiteral("打印(请将打印效果、质量调整为600dpi)"));
    QAction *pdf = toolAction(m_toolBar, "btnPdf", QStringLiteral("导出PDF文件"));
    QAction *jpg = toolAction(m_toolBar, "btnJpg", QStringLiteral("导出JPG文件"));
    QAction *word = toolAction(m_toolBar, "btnWord", QStringLiteral("导出WORD文件"));
    word->setVisible(false); // the Word export comes with the exchange formats
    QAction *browse = toolAction(m_toolBar, "btnBrowse", QStringLiteral("浏览导出的文件"));
    QAction *find = toolAction(m_toolBar, "btnFind", QStringLiteral("查找"));
    m_toolBar->addSeparator();
    QAction *zoomIn = toolAction(m_toolBar, "btnZoomIn", QStringLiteral("放大"));
    QAction *zoomOut = toolAction(m_toolBar, "btnZoomOut", QStringLiteral("缩小"));
    m_cmbZoom = new QComboBox(m_toolBar);
    m_cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    m_cmbZoom->setEditable(true);
    m_cmbZoom->setInsertPolicy(QComboBox::NoInsert);
    m_cmbZoom->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                         QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("页宽"), QStringLiteral("整页")});
    m_cmbZoom->setCurrentText(QStringLiteral("100%"));
    m_toolBar->addWidget(m_cmbZoom);
    QAction *fullScreen = toolAction(m_toolBar, "btnFullScreen", QStringLiteral("全屏"));
    fullScreen->setShortcut(Qt::Key_F11);
    m_actOutline = toolAction(m_toolBar, "btnOutline", QStringLiteral("报表大纲"));
    m_actThumbnails = toolAction(m_toolBar, "btnThumbnails", QStringLiteral("缩略图"));
    m_actOutline->setCheckable(true);
    m_actThumbnails->setCheckable(true);
    QAction *pageSetup = toolAction(m_toolBar, "btnPageSetup", QStringLiteral("页面设置"));
    QAction *style = toolAction(m_toolBar, "btnStyle", QStringLiteral("样式设置"));
    QAction *signature = toolAction(m_toolBar, "btnSignature", QStringLiteral("签字提示"));
    signature->setCheckable(true);
    m_toolBar->addSeparator();
    QAction *first = toolAction(m_toolBar, "btnFirst", QStringLiteral("首页"));
    QAction *prev = toolAction(m_toolBar, "btnPrev", QStringLiteral("前页"));
    m_edtPage = new QLineEdit(m_toolBar);
    m_edtPage->setObjectName(QStringLiteral("edtPage"));
    m_edtPage->setMaximumWidth(60);
    m_edtPage->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edtPage));
    m_toolBar->addWidget(m_edtPage);
    m_lblPageCount = new QLabel(QStringLiteral("/0"), m_toolBar);
    m_lblPageCount->setObjectName(QStringLiteral("lblPageCount"));
    m_toolBar->addWidget(m_lblPageCount);
    QAction *next = toolAction(m_toolBar, "btnNext", QStringLiteral("次页"));
    QAction *last = toolAction(m_toolBar, "btnLast", QStringLiteral("末页"));
    m_toolBar->addSeparator();
    QAction *closeAction = toolAction(m_toolBar, "btnClose", QStringLiteral("关闭(&X)"));

    connect(print, &QAction::triggered, this, &PrintPreviewDialog::btnPrintClick);
    connect(pdf, &QAction::triggered, this, &PrintPreviewDialog::btnPdfClick);
    connect(jpg, &QAction::triggered, this, &PrintPreviewDialog::btnJpgClick);
    connect(browse, &QAction::triggered, this, [this] {
        const QString folder = m_session.paths.filePath(QStringLiteral("导出文件"));
        QDir().mkpath(folder);
        openWithDefaultProgram(folder);
    });
    connect(find, &QAction::triggered, this, &PrintPreviewDialog::btnFindClick);
    connect(zoomIn, &QAction::triggered, this, [this] {
        m_preview->setZoom(m_preview->zoom() + preview::kZoomStep);
        m_cmbZoom->setCurrentText(preview::zoomText(m_preview->zoom()));
    });
    connect(zoomOut, &QAction::triggered, this, [this] {
        m_preview->setZoom(m_preview->zoom() - preview::kZoomStep);
        m_cmbZoom->setCurrentText(preview::zoomText(m_preview->zoom()));
    });
    connect(m_cmbZoom, &QComboBox::textActivated, this, &PrintPreviewDialog::applyZoomText);
    connect(fullScreen, &QAction::triggered, this, &PrintPreviewDialog::btnFullScreenClick);
    connect(m_actOutline, &QAction::toggled, this, [this](bool on) {
        m_outline->setVisible(on);
        if (on)
            m_actThumbnails->setChecked(false);
    });
    connect(m_actThumbnails, &QAction::toggled, this, [this](bool on) {
        m_thumbnails->setVisible(on);
        if (on)
            m_actOutline->setChecked(false);
        drawThumbnails(on);
    });
    connect(pageSetup, &QAction::triggered, this, &PrintPreviewDialog::btnPageSetupClick);
    connect(style, &QAction::triggered, this, &PrintPreviewDialog::btnStyleClick);
    connect(signature, &QAction::toggled, this, [this](bool on) { m_pnlSignature->setVisible(on); });
    connect(first, &QAction::triggered, this, [this] { m_preview->goToPage(1); });
    connect(prev, &QAction::triggered, this, [this] { m_preview->goToPage(m_preview->currentPage() - 1); });
    connect(next, &QAction::triggered, this, [this] { m_preview->goToPage(m_preview->currentPage() + 1); });
    connect(last, &QAction::triggered, this, [this] { m_preview->goToPage(m_preview->pageCount()); });
    connect(m_edtPage, &QLineEdit::textEdited, this, &PrintPreviewDialog::goToTypedPage);
    connect(closeAction, &QAction::triggered, this, &QDialog::reject);

    connect(m_preview, &QWidget::customContextMenuRequested, this, [this, pdf, style](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("打印(&P)"), this, &PrintPreviewDialog::btnPrintClick);
        menu.addAction(QStringLiteral("导出JPG图片"), this, &PrintPreviewDialog::btnJpgClick);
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

void PrintPreviewDialog::buildSignaturePanel()
{
    m_pnlSignature = new QFrame(this);
    m_pnlSignature->setObjectName(QStringLiteral("pnlSignature"));
    m_pnlSignature->setFrameShape(QFrame::StyledPanel);
    m_pnlSignature->hide();
    QFont big = font();
    big.setPointSize(22);
    m_edtSentence = new QLineEdit(m_pnlSignature);
    m_edtSentence->setObjectName(QStringLiteral("edtQMTS"));
    m_edtDate = new QLineEdit(m_pnlSignature);
    m_edtDate->setObjectName(QStringLiteral("edtQMRQ"));
    for (QLineEdit *e : {m_edtSentence, m_edtDate}) {
        e->setFont(big);
        e->setAlignment(Qt::AlignRight);
    }
    auto *save = new QLabel(QStringLiteral("<a href=\"#\">保存签名设置</a>"), m_pnlSignature);
    save->setObjectName(QStringLiteral("lblSaveSignature"));
    connect(save, &QLabel::linkActivated, this, &PrintPreviewDialog::saveSignatureSetting);
    auto *layout = new QVBoxLayout(m_pnlSignature);
    layout->addWidget(m_edtSentence);
    layout->addWidget(m_edtDate);
    layout->addWidget(save, 0, Qt::AlignRight);
}

void PrintPreviewDialog::recompose()
{
    if (m_source.blank)
        m_pages =
            composeBlankForm(m_session.paths.programFolder, m_source.kind, m_source.blankPages, m_session.unit.name);
    else
        m_pages = composeTranscript(m_session.paths.programFolder, m_source.transcript, m_session.unit.name);
    if (!m_pages.ok) {
        m_preview->setModel(nullptr);
        showTableMessage(24, m_pages.error);
    } else {
        m_preview->setModel(&m_pages.result.model);
    }
    if (!m_source.blank) {
        m_edtSentence->setText(preview::confirmationSentence(m_pages.style.dyqmts));
        m_edtDate->setText(preview::signatureDateLine(m_source.transcript.end.date(), Clock::today()));
    }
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
    drawThumbnails(m_actThumbnails->isChecked());
}

void PrintPreviewDialog::drawThumbnails(bool shown)
{
    // The pictures are drawn when the pane is first shown.
    if (!shown || !m_pages.ok)
        return;
    for (int i = 0; i < m_thumbnails->count(); ++i) {
        QListWidgetItem *item = m_thumbnails->item(i);
        if (item->icon().isNull())
            item->setIcon(QPixmap::fromImage(printing::renderPage(m_pages.result.model, i, 18)));
    }
}

int PrintPreviewDialog::currentPage() const
{
    return m_preview->currentPage();
}

QString PrintPreviewDialog::pageIndicator() const
{
    return m_statusPage->text();
}

void PrintPreviewDialog::refreshIndicator()
{
    const int total = m_preview->pageCount();
    const int current = m_preview->currentPage();
    m_statusPage->setText(QStringLiteral("页 ") + QString::number(current) + QStringLiteral(" / ") +
                          QString::number(total));
    m_lblPageCount->setText(u'/' + QString::number(total));
    if (!m_edtPage->hasFocus())
        m_edtPage->setText(QString::number(current));
}

void PrintPreviewDialog::goToTypedPage()
{
    const auto page = preview::clampTypedPage(m_edtPage->text(), m_preview->pageCount());
    if (!page)
        return;
    m_preview->goToPage(*page);
    m_edtPage->setText(QString::number(*page));
    refreshIndicator();
}

void PrintPreviewDialog::applyZoomText(const QString &text)
{
    if (text == QStringLiteral("页宽"))
        m_preview->fitWidth();
    else if (text == QStringLiteral("整页"))
        m_preview->fitPage();
    else if (const auto zoom = preview::parseZoom(text))
        m_preview->setZoom(*zoom);
    m_cmbZoom->setCurrentText(preview::zoomText(m_preview->zoom()));
    refreshIndicator();
}

QString PrintPreviewDialog::proposedName(const QString &extension) const
{
    const Transcript &t = m_source.transcript;
    const QString base = m_source.blank
                             ? QStringLiteral("空白笔录") + Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"))
                             : preview::exportBaseName(t.title, t.subject.name, t.count, Clock::now());
    return QDir(m_session.paths.filePath(QStringLiteral("导出文件"))).filePath(base + extension);
}

bool PrintPreviewDialog::exportPdf(const QString &fileName)
{
    if (!m_pages.ok)
        return false;
    QString error;
    if (!printing::writePdf(m_pages.result.model, fileName, &error)) {
        showFailure(error);
        return false;
    }
    return true;
}

QStringList PrintPreviewDialog::exportJpg(const QString &fileName)
{
    if (!m_pages.ok)
        return {};
    QString error;
    const QStringList written = printing::writeJpgPages(m_pages.result.model, fileName, 200, &error);
    if (!error.isEmpty())
        showFailure(error);
    return written;
}

void PrintPreviewDialog::btnPdfClick()
{
    QDir().mkpath(m_session.paths.filePath(QStringLiteral("导出文件")));
    const QString file = FileDialogs::getSaveFileName(this, QStringLiteral("导出PDF文件"), proposedName(QStringLiteral(".pdf")),
                                                      QStringLiteral("PDF 文件 (*.pdf)"));
    if (!file.isEmpty())
        exportPdf(file);
}

void PrintPreviewDialog::btnJpgClick()
{
    QDir().mkpath(m_session.paths.filePath(QStringLiteral("导出文件")));
    const QString file = FileDialogs::getSaveFileName(this, QStringLiteral("导出JPG文件"), proposedName(QStringLiteral(".jpg")),
                                                      QStringLiteral("JPEG 图片 (*.jpg)"));
    if (!file.isEmpty())
        exportJpg(file);
}

void PrintPreviewDialog::btnPrintClick()
{
    if (!m_pages.ok)
        return;
    QPrintDialog dialog(m_printer, this);
    dialog.setMinMax(1, m_preview->pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(m_printer)) {
        showFailure(QStringLiteral("无法开始打印"));
        return;
    }
    int from = m_printer->fromPage();
    int to = m_printer->toPage();
    if (from <= 0 || to <= 0) {
        from = 1;
        to = m_preview->pageCount();
    }
    const double scale = printing::scaleFor(m_printer);
    for (int page = from; page <= to; ++page) {
        if (page > from)
            m_printer->newPage();
        painter.resetTransform();
        painter.scale(scale, scale);
        printing::paintPage(painter, m_pages.result.model, page - 1);
    }
    painter.end();
}

bool PrintPreviewDialog::findText(const QString &text)
{
    if (!m_pages.ok || text.isEmpty())
        return false;
    const auto &pages = m_pages.result.model.pages;
    int startPage = std::max(1, m_findPage ? m_findPage : m_preview->currentPage());
    int startItem = m_findPage ? m_findItem + 1 : 0;
    for (int p = startPage; p <= pages.size(); ++p, startItem = 0) {
        const printing::Page &page = pages[p - 1];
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

void PrintPreviewDialog::btnFindClick()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("查找"), QStringLiteral("查找内容："),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok && !findText(text))
        showTableMessage(24, QStringLiteral("找不到“") + text + QStringLiteral("”"));
}

void PrintPreviewDialog::btnPageSetupClick()
{
    QPageSetupDialog dialog(m_printer, this);
    dialog.exec();
}

void PrintPreviewDialog::btnStyleClick()
{
    PrintStyle style = m_pages.style;
    PrintStyleDialog window(m_session.paths.programFolder, style, this);
    if (window.exec() == QDialog::Accepted)
        recompose();
}

void PrintPreviewDialog::btnFullScreenClick()
{
    const bool full = !isFullScreen();
    m_toolBar->setVisible(!full);
    m_status->setVisible(!full);
    if (full)
        showFullScreen();
    else
        showMaximized();
}

void PrintPreviewDialog::saveSignatureSetting()
{
    const QString file = styleFilePath(m_session.paths.programFolder, m_pages.style.suffix);
    QString error;
    if (!writeIni(file, QStringLiteral("其他设置"), QStringLiteral("dyqmts"), m_edtSentence->text(), &error)) {
        showFailure(error);
        return;
    }
    m_pages.style.dyqmts = m_edtSentence->text();
    showTableMessage(24, QStringLiteral("保存成功"));
}

void PrintPreviewDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F11) {
        btnFullScreenClick();
        return;
    }
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        btnFullScreenClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

BlankFormPreviewDialog::BlankFormPreviewDialog(Session &session, const QString &kind, int pages, QWidget *parent)
    : PrintPreviewDialog(session, PreviewSource{true, {}, kind, pages}, parent)
{
    setObjectName(QStringLiteral("TfrmDYYL_KB"));
    setWindowTitle(QStringLiteral("预览"));
}
