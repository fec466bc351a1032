#include "documents/ui/lokclipboard.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>

namespace {

// Text the engine allocated, as a byte array, freed.
QByteArray takeText(char *text)
{
    QByteArray result(text ? text : "");
    std::free(text);
    return result;
}

} // namespace

namespace LokClipboard {

void copySelection(lok::Document *document)
{
    const QByteArray text = takeText(document->getTextSelection("text/plain;charset=utf-8"));
    if (text.isEmpty())
        return;
    auto *mime = new QMimeData;
    mime->setText(QString::fromUtf8(text));
    const QByteArray rtf = takeText(document->getTextSelection("text/rtf"));
    if (!rtf.isEmpty())
        mime->setData(QStringLiteral("text/rtf"), rtf);
    QGuiApplication::clipboard()->setMimeData(mime);
}

bool paste(lok::Document *document)
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return false;
    bool done = false;
    if (mime->hasFormat(QStringLiteral("text/rtf"))) {
        const QByteArray rtf = mime->data(QStringLiteral("text/rtf"));
        done = document->paste("text/rtf", rtf.constData(), size_t(rtf.size()));
    }
    if (!done && mime->hasText()) {
        const QByteArray text = mime->text().toUtf8();
        done = document->paste("text/plain;charset=utf-8", text.constData(), size_t(text.size()));
    }
    return done;
}

} // namespace LokClipboard
