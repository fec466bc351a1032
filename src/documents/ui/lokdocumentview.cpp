#include "documents/ui/lokdocumentview.h"

#include "documents/lokevents.h"
#include "documents/ui/lokcanvas.h"
#include "documents/ui/lokformatbar.h"
#include "documents/ui/lokruntime.h"
#include "office/docxpackage.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>
#include <LibreOfficeKit/LibreOfficeKitEnums.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

bool failWith(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Writes the document beside the target under a temporary name and moves it
// into place, so that a failed save leaves the old file as it was. Empty when
// saved, else the reason.
QString writeDocx(lok::Document *document, const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    QString temporary;
    {
        QTemporaryFile file(folder + QStringLiteral("/.qindral-XXXXXX.docx"));
        if (!file.open())
            return QStringLiteral("无法在 %1 写入文件，文档未保存。").arg(QDir::toNativeSeparators(folder));
        temporary = file.fileName();
        file.setAutoRemove(false);
    }
    QFile::remove(temporary);
    const QByteArray url = QUrl::fromLocalFile(temporary).toEncoded();
    const bool saved = document->saveAs(url.constData(), "docx", nullptr);
    QFile written(temporary);
    const bool looksRight =
        saved && written.open(QIODevice::ReadOnly) && written.read(4) == QByteArrayLiteral("PK\x03\x04");
    written.close();
    if (!looksRight) {
        QFile::remove(temporary);
        return QStringLiteral("文档未能保存为 Word 文件：%1").arg(QDir::toNativeSeparators(target));
    }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        return QStringLiteral("无法写入文件 %1，文档未保存。").arg(QDir::toNativeSeparators(target));
    }
    return QString();
}

} // namespace

LokDocumentView::LokDocumentView(QWidget *parent) : DocumentView(parent)
{
    setObjectName(QStringLiteral("lokDocumentView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_canvas = new LokCanvas(this);
    m_formatBar = new LokFormatBar(m_canvas, this);
    layout->addWidget(m_formatBar);
    layout->addWidget(m_canvas, 1);
    m_pageStatus = new QLabel(this);
    m_pageStatus->setObjectName(QStringLiteral("lblPageStatus"));
    m_pageStatus->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(m_pageStatus);
    setFocusProxy(m_canvas);
    connect(m_canvas, &LokCanvas::commandStateChanged, this, &LokDocumentView::showState);
    connect(m_canvas, &LokCanvas::edited, this, [this] {
        ++m_edits;
        m_modified = true;
        Q_EMIT modified();
    });
}

LokDocumentView::~LokDocumentView()
{
    // Whoever listens hears nothing from a view being destroyed.
    blockSignals(true);
    close();
}

void LokDocumentView::close()
{
    // The engine may be writing the document in its worker: it is not
    // closed under it, and the file is in place before the view goes.
    QEventLoop loop;
    connect(m_canvas, &LokCanvas::engineBusyChanged, &loop, &QEventLoop::quit);
    while (m_canvas->isEngineBusy())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Saves still waiting for their turn are dropped with the input.
    m_savesPending = 0;
    m_canvas->setDocument(nullptr);
    if (m_callbackKey) {
        LokRuntime::unregisterHandler(m_callbackKey);
        m_callbackKey = nullptr;
    }
    delete m_document;
    m_document = nullptr;
    m_modified = false;
}

bool LokDocumentView::load(const QString &docxPath, QString *error)
{
    const QFileInfo info(docxPath);
    if (!info.isFile() || !info.isReadable())
        return failWith(error, QStringLiteral("文档文件不存在或无法读取：%1").arg(QDir::toNativeSeparators(docxPath)));
    // The engine would take any file it can make sense of (plain text, for
    // one); only a Word package is a document here.
    DocxPackage package;
    const QString readError = package.read(docxPath);
    if (!readError.isEmpty() || !package.part(QStringLiteral("word/document.xml")))
        return failWith(
            error, QStringLiteral("文档文件已损坏，不是有效的 Word 文档：%1").arg(QDir::toNativeSeparators(docxPath)));

    close();
    QString why;
    lok::Document *document = LokRuntime::openDocument(docxPath, this, &why);
    if (!document)
        return failWith(error, why);
    if (document->getDocumentType() != LOK_DOCTYPE_TEXT) {
        delete document;
        return failWith(error, QStringLiteral("文档文件不是文字处理文档：%1").arg(QDir::toNativeSeparators(docxPath)));
    }
    m_document = document;
    m_document->initializeForRendering("{}");
    m_callbackKey = LokRuntime::registerHandler(
        [canvas = m_canvas](int type, const QByteArray &payload) { canvas->handleCallback(type, payload); });
    m_document->registerCallback(&LokRuntime::callback, m_callbackKey);
    m_canvas->setDocument(m_document);
    // The pages show, and print, as on paper: without the corner marks of the
    // text area and the grey behind fields.
    m_canvas->runCommand(".uno:ViewBounds", R"({"ViewBounds":{"type":"boolean","value":false}})", false);
    m_canvas->runCommand(".uno:Marks", R"({"Marks":{"type":"boolean","value":false}})", false);
    m_modified = false;
    showPages(1, pageCount());
    // The engine's font list takes a moment: the box is filled once it is there.
    auto fonts = std::make_shared<QByteArray>();
    LokRuntime::runInWorker(
        [document, fonts] {
            if (char *values = document->getCommandValues(".uno:CharFontName")) {
                *fonts = values;
                std::free(values);
            }
        },
        this, [this, fonts] { m_formatBar->setFontNames(LokEvents::fontNames(*fonts)); });
    return true;
}

int LokDocumentView::pageCount() const
{
    return m_document ? m_document->getParts() : 0;
}

void LokDocumentView::showState(const QString &command, const QString &value)
{
    int page = 0;
    int count = 0;
    if (command == QStringLiteral(".uno:StatePageNumber") && LokEvents::pageStatus(value, &page, &count))
        showPages(page, count);
}

void LokDocumentView::showPages(int page, int count)
{
    m_pageStatus->setText(count > 0 ? QStringLiteral("第 %1 页，共 %2 页").arg(page).arg(count) : QString());
}

void LokDocumentView::startSave(const QString &docxPath)
{
    if (!m_document) {
        Q_EMIT saveFinished(false, QStringLiteral("没有打开的文档，无法保存。"));
        return;
    }
    ++m_savesPending;
    // What was typed before reaches the engine first (it arrives there
    // asynchronously); what is typed from now on waits for the save.
    m_canvas->whenSettled(
        [this, target = QFileInfo(docxPath).absoluteFilePath(), edits = m_edits] { save(target, edits); });
}

void LokDocumentView::save(const QString &target, quint64 editsBefore)
{
    m_canvas->setEngineBusy(true);
    auto error = std::make_shared<QString>();
    LokRuntime::runInWorker([document = m_document, target, error] { *error = writeDocx(document, target); }, this,
                            [this, error, editsBefore] {
                                --m_savesPending;
                                if (error->isEmpty())
                                    m_modified = m_edits != editsBefore;
                                m_canvas->setEngineBusy(false);
                                Q_EMIT saveFinished(error->isEmpty(), *error);
                            });
}

QList<QRect> LokDocumentView::pageRectangles() const
{
    QList<QRect> pages;
    if (char *text = m_document ? m_document->getPartPageRectangles() : nullptr) {
        pages = LokEvents::rectangles(QByteArray(text));
        std::free(text);
    }
    return pages;
}

void LokDocumentView::print()
{
    const QList<QRect> pages = pageRectangles();
    if (pages.isEmpty())
        return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // The paper of the document's first page (twips: 1/1440 inch).
    const QRect first = pages.first();
    printer->setPageSize(QPageSize(QSizeF(first.width() / 1440.0 * 25.4, first.height() / 1440.0 * 25.4),
                                   QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch));
    printer->setPageOrientation(first.width() > first.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setDocName(QFileInfo(window()->windowTitle()).fileName());
    QPrintDialog dialog(printer.get(), this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setMinMax(1, int(pages.size()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool range = printer->printRange() == QPrinter::PageRange;
    printTo(printer.get(), range ? printer->fromPage() : 0, range ? printer->toPage() : 0);
    // The printer lives until the pages are out.
    connect(
        this, &LokDocumentView::printFinished, this, [printer] {}, Qt::SingleShotConnection);
}

void LokDocumentView::printTo(QPrinter *printer, int first, int last)
{
    if (!m_document) {
        Q_EMIT printFinished(false, QStringLiteral("没有打开的文档，无法打印。"));
        return;
    }
    m_canvas->whenSettled([this, printer, first, last] {
        const QString error = printPages(printer, first, last);
        Q_EMIT printFinished(error.isEmpty(), error);
    });
}

// The engine paints each page at up to 300 dots per inch, in bands, straight
// onto the paper: the same layout as on the screen and in the stored file.
QString LokDocumentView::printPages(QPrinter *printer, int first, int last)
{
    const QList<QRect> pages = pageRectangles();
    if (pages.isEmpty())
        return QStringLiteral("文档没有可打印的页面。");
    first = std::clamp(first > 0 ? first : 1, 1, int(pages.size()));
    last = std::clamp(last > 0 ? last : int(pages.size()), first, int(pages.size()));
    printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(printer))
        return QStringLiteral("无法开始打印，请检查打印机。");
    const double dpi = std::min(300, printer->resolution());
    const double deviceScale = printer->resolution() / 1440.0;
    constexpr int band = 256;
    for (int n = first; n <= last; ++n) {
        const QRect page = pages.at(n - 1);
        if (n > first && !printer->newPage())
            return QStringLiteral("打印第 %1 页时失败。").arg(n);
        const int width = std::max(1, int(page.width() / 1440.0 * dpi));
        const int height = std::max(1, int(page.height() / 1440.0 * dpi));
        const double twipsPerPixel = page.width() / double(width);
        for (int top = 0; top < height; top += band) {
            const int rows = std::min(band, height - top);
            QImage image(width, rows, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            const int y = page.y() + int(top * twipsPerPixel);
            m_document->paintTile(image.bits(), width, rows, page.x(), y, page.width(), int(rows * twipsPerPixel));
            const QRectF target(0, top * twipsPerPixel * deviceScale, page.width() * deviceScale,
                                rows * twipsPerPixel * deviceScale);
            painter.drawImage(target, image);
        }
    }
    painter.end();
    return QString();
}
