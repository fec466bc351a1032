#include "documents/ui/lokdocumentview.h"

#include "documents/ui/lokcanvas.h"
#include "documents/ui/lokruntime.h"
#include "office/docxpackage.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>
#include <LibreOfficeKit/LibreOfficeKitEnums.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>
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
    layout->addWidget(m_canvas);
    setFocusProxy(m_canvas);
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
    m_modified = false;
    return true;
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
