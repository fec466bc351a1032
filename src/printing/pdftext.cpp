#include "printing/pdftext.h"

#include "printing/pagetext.h"

#include <QFile>
#include <QFileInfo>

#include <poppler-qt6.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace PdfText {

namespace {

constexpr double kUnitsPerPoint = 96.0 / 72.0;

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// The reader's own complaints about a damaged file are not the user's
// business: the reason is told in one sentence.
void quietReader()
{
    static const bool once = [] {
        Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant());
        return true;
    }();
    Q_UNUSED(once);
}

// The glyphs of a page: one per character of the reader's words, at the box
// of that character (a word whose boxes do not match its characters is
// shared out evenly over its own box).
QList<PageText::Glyph> glyphsOf(const Poppler::Page &page)
{
    QList<PageText::Glyph> glyphs;
    for (const std::unique_ptr<Poppler::TextBox> &word : page.textList()) {
        const QList<uint> chars = word->text().toUcs4();
        const QRectF whole = word->boundingBox();
        for (qsizetype i = 0; i < chars.size(); ++i) {
            QRectF box = word->charBoundingBox(int(i));
            if (box.isNull() || box.height() <= 0) {
                const double w = whole.width() / double(chars.size());
                box = QRectF(whole.left() + w * double(i), whole.top(), w, whole.height());
            }
            glyphs.append({char32_t(chars[i]), box.left() * kUnitsPerPoint, box.center().y() * kUnitsPerPoint,
                           box.height() * kUnitsPerPoint});
        }
    }
    return glyphs;
}

// The colour profile of a PDF's output intent (that of every PDF/A file) plays
// no part in its text, but the reader builds colour transforms from it for
// every page it reads, which takes most of the time of reading a page. The
// key is renamed (to one of the same length, so that every offset of the file
// stays right) where the file holds it plainly; a file that keeps it in a
// compressed object stream is read as it is, only more slowly.
QByteArray withoutOutputIntents(const QByteArray &bytes)
{
    static const QByteArray key = "/OutputIntents", hidden = "/OutputIntentZ";
    if (!bytes.contains(key))
        return bytes;
    QByteArray out = bytes;
    for (qsizetype at = out.indexOf(key); at >= 0; at = out.indexOf(key, at + key.size())) {
        const qsizetype end = at + key.size();
        // The whole name, not the start of a longer one.
        if (end < out.size() && !QByteArrayView(" \t\r\n/[<(").contains(out[end]))
            continue;
        out.replace(at, key.size(), hidden);
    }
    return out;
}

bool readDocument(std::unique_ptr<Poppler::Document> doc, QList<PdfPage> *pages, QString *error)
{
    if (!doc)
        return fail(error, u"文件不是可以读取的PDF文件，或者已经损坏。"_s);
    if (doc->isLocked())
        return fail(error, u"PDF文件已加密（需要密码才能打开），无法读取其中的文字。"_s);
    const int count = doc->numPages();
    if (count <= 0)
        return fail(error, u"PDF文件中没有可以读取的页面，文件可能已经损坏。"_s);
    QList<PdfPage> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<Poppler::Page> page = doc->page(i);
        if (!page)
            return fail(error, u"PDF文件的第%1页无法读取，文件可能已经损坏。"_s.arg(i + 1));
        PdfPage p;
        p.number = i + 1;
        p.text = PageText::withoutCheckCode(PageText::textOfGlyphs(glyphsOf(*page)), &p.code);
        out.append(p);
    }
    if (pages)
        *pages = std::move(out);
    return true;
}

} // namespace

bool readPages(const QString &fileName, QList<PdfPage> *pages, QString *error)
{
    quietReader();
    if (!QFileInfo(fileName).isFile())
        return fail(error, u"文件%1不存在。"_s.arg(fileName));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, u"无法打开文件%1：%2"_s.arg(fileName, f.errorString()));
    return readPagesFromData(f.readAll(), pages, error);
}

bool readPagesFromData(const QByteArray &bytes, QList<PdfPage> *pages, QString *error)
{
    quietReader();
    if (bytes.isEmpty())
        return fail(error, u"文件是空的，不是PDF文件。"_s);
    return readDocument(Poppler::Document::loadFromData(withoutOutputIntents(bytes)), pages, error);
}

} // namespace PdfText
