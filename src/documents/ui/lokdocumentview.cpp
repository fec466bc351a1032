#include "documents/ui/lokdocumentview.h"

#include "documents/ui/lokcanvas.h"
#include "documents/ui/lokruntime.h"
#include "office/docxpackage.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>
#include <LibreOfficeKit/LibreOfficeKitEnums.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace {

bool failWith(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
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
        m_modified = true;
        Q_EMIT modified();
    });
}

LokDocumentView::~LokDocumentView()
{
    close();
}

void LokDocumentView::close()
{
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

bool LokDocumentView::saveTo(const QString &docxPath, QString *error)
{
    if (!m_document)
        return failWith(error, QStringLiteral("没有打开的文档，无法保存。"));
    const QString target = QFileInfo(docxPath).absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    // What was typed last reaches the engine asynchronously.
    m_canvas->waitUntilSettled();

    // Written beside the target under a temporary name and moved into place,
    // so that a failed save leaves the old file as it was.
    QString temporary;
    {
        QTemporaryFile file(folder + QStringLiteral("/.qindral-XXXXXX.docx"));
        if (!file.open())
            return failWith(error,
                            QStringLiteral("无法在 %1 写入文件，文档未保存。").arg(QDir::toNativeSeparators(folder)));
        temporary = file.fileName();
        file.setAutoRemove(false);
    }
    QFile::remove(temporary);
    const QByteArray url = QUrl::fromLocalFile(temporary).toEncoded();
    const bool saved = m_document->saveAs(url.constData(), "docx", nullptr);
    QFile written(temporary);
    const bool looksRight =
        saved && written.open(QIODevice::ReadOnly) && written.read(4) == QByteArrayLiteral("PK\x03\x04");
    written.close();
    if (!looksRight) {
        QFile::remove(temporary);
        return failWith(error, QStringLiteral("文档未能保存为 Word 文件：%1").arg(QDir::toNativeSeparators(target)));
    }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        return failWith(error, QStringLiteral("无法写入文件 %1，文档未保存。").arg(QDir::toNativeSeparators(target)));
    }
    m_modified = false;
    return true;
}
