#include "printing/ui/previewexport.h"

#include "core/clock.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/filedialogs.h"
#include "core/ui/shellopen.h"
#include "printing/facechain.h"
#include "printing/imageexport.h"
#include "printing/pagepainter.h"
#include "printing/previewlogic.h"
#include "printing/ui/printpreviewdialog.h"
#include "printing/versionmark.h"

#include <QDir>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

PreviewExport::PreviewExport(Session &session, const PreviewSource &source, const TranscriptPages &pages)
    : m_session(session), m_source(source), m_pages(pages),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    m_printer->setPageSize(QPageSize(QPageSize::A4));
}

PreviewExport::~PreviewExport() = default;

QString PreviewExport::exportFolder() const
{
    return m_session.paths.exportFolder();
}

QString PreviewExport::proposedName(const QString &extension) const
{
    const Transcript &t = m_source.transcript;
    QString base = m_source.blank ? QStringLiteral("空白笔录") + Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"))
                                  : Preview::exportBaseName(t.title, t.subject.name, t.count, Clock::now());
    // A kept version printed is told apart from a print of the current one by
    // its name too, not only by the mark in its foot.
    const QList<Printing::Page> &pages = m_pages.result.model.pages;
    if (!m_source.blank && !pages.isEmpty() && pages.first().text(VersionMark::itemName()))
        base += QStringLiteral("-历史版本第%1版").arg(m_source.version);
    return QDir(exportFolder()).filePath(base + extension);
}

bool PreviewExport::confirmPrintable() const
{
    const QString missing = Printing::unprintableMessage(Printing::unprintableCharacters(m_pages.result.model));
    if (missing.isEmpty())
        return true;
    return showMessage({QStringLiteral("提示"), missing + QStringLiteral("\n\n是否继续？"), MsgIcon::Question,
                        MsgButtons::YesNo}) == MsgResult::Yes;
}

bool PreviewExport::issueCheckCodes(int from, int to) const
{
    const PageCodes::CodedPages &codes = m_pages.checkCodes;
    if (!codes.error.isEmpty()) {
        showMessage({QStringLiteral("提示"), codes.error, MsgIcon::Error, MsgButtons::Ok});
        return false;
    }
    QString error;
    if (!PageCodes::record(m_session.database(), codes, from, to, m_session.user.number, Clock::now(), &error)) {
        showFailure(QStringLiteral("无法登记本次打印的校验码：") + error);
        return false;
    }
    return true;
}

bool PreviewExport::exportPdf(const QString &fileName) const
{
    const int pageCount = static_cast<int>(m_pages.result.model.pages.size());
    if (!m_pages.ok || !confirmPrintable() || !issueCheckCodes(1, pageCount))
        return false;
    QString error;
    if (!Printing::writePdf(m_pages.result.model, fileName, &error)) {
        showFailure(error);
        return false;
    }
    return true;
}

QStringList PreviewExport::exportJpg(const QString &fileName) const
{
    const int pageCount = static_cast<int>(m_pages.result.model.pages.size());
    if (!m_pages.ok || !confirmPrintable() || !issueCheckCodes(1, pageCount))
        return {};
    QString error;
    const QStringList written = Printing::writeJpgPages(m_pages.result.model, fileName, 200, &error);
    if (!error.isEmpty())
        showFailure(error);
    return written;
}

void PreviewExport::exportPdfAs(QWidget *parent) const
{
    QDir().mkpath(exportFolder());
    const QString file =
        FileDialogs::getSaveFileName(parent, QStringLiteral("导出PDF文件"), proposedName(QStringLiteral(".pdf")),
                                     QStringLiteral("PDF 文件 (*.pdf)"));
    if (!file.isEmpty())
        exportPdf(file);
}

void PreviewExport::exportJpgAs(QWidget *parent) const
{
    QDir().mkpath(exportFolder());
    const QString file =
        FileDialogs::getSaveFileName(parent, QStringLiteral("导出JPG文件"), proposedName(QStringLiteral(".jpg")),
                                     QStringLiteral("JPEG 图片 (*.jpg)"));
    if (!file.isEmpty())
        exportJpg(file);
}

void PreviewExport::print(QWidget *parent)
{
    if (!m_pages.ok || !confirmPrintable())
        return;
    const Printing::PageModel &model = m_pages.result.model;
    const int pageCount = static_cast<int>(model.pages.size());
    QPrintDialog dialog(m_printer.get(), parent);
    dialog.setMinMax(1, pageCount);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int from = m_printer->fromPage();
    int to = m_printer->toPage();
    if (from <= 0 || to <= 0) {
        from = 1;
        to = pageCount;
    }
    printTo(*m_printer, from, to);
}

bool PreviewExport::printTo(QPrinter &printer, int from, int to) const
{
    const Printing::PageModel &model = m_pages.result.model;
    from = std::max(from, 1);
    to = std::min(to, int(model.pages.size()));
    if (!issueCheckCodes(from, to))
        return false;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        Printing::PageModel chosen = model;
        chosen.pages = model.pages.mid(from - 1, std::max(0, to - from + 1));
        QString error;
        if (!Printing::writePdf(chosen, printer.outputFileName(), &error)) {
            showFailure(error);
            return false;
        }
        return true;
    }
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        showFailure(QStringLiteral("无法开始打印"));
        return false;
    }
    const double scale = Printing::scaleFor(&printer);
    for (int page = from; page <= to; ++page) {
        if (page > from)
            printer.newPage();
        painter.resetTransform();
        painter.scale(scale, scale);
        Printing::paintPage(painter, model, page - 1);
    }
    painter.end();
    return true;
}

void PreviewExport::pageSetup(QWidget *parent)
{
    QPageSetupDialog dialog(m_printer.get(), parent);
    dialog.exec();
}

void PreviewExport::browseExportFolder() const
{
    const QString folder = exportFolder();
    QDir().mkpath(folder);
    openForUser(folder);
}
