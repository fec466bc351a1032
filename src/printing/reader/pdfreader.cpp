#include "pdfreader.h"

#include <QRectF>

#include <poppler-qt6.h>

#include <memory>

namespace {

constexpr double kUnitsPerPoint = 96.0 / 72.0;

// The reader's own complaints about a damaged file are not the user's
// business: the caller tells the reason in one sentence.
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

} // namespace

extern "C" Q_DECL_EXPORT int qindralPdfGlyphs(const QByteArray &bytes, QList<QList<PageText::Glyph>> *pages,
                                              int *failedPage)
{
    using PdfReader::Failure;
    quietReader();
    const std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(bytes);
    if (!doc)
        return int(Failure::NotPdf);
    if (doc->isLocked())
        return int(Failure::Locked);
    const int count = doc->numPages();
    if (count <= 0)
        return int(Failure::NoPages);
    QList<QList<PageText::Glyph>> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<Poppler::Page> page = doc->page(i);
        if (!page) {
            if (failedPage)
                *failedPage = i + 1;
            return int(Failure::PageFailed);
        }
        out.append(glyphsOf(*page));
    }
    if (pages)
        *pages = std::move(out);
    return int(Failure::None);
}
