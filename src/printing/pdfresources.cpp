/*
 * Gathers the fonts and pictures that a PDF document draws, names and numbers them at first use,
 * and writes them as objects. A style font passes through chain() to a FontChain, which asks
 * typeface() for its candidate families one by one; resource() then records the fonts really
 * drawn. Font subsets depend on the glyphs used, so the order is drawing, startSubsets(),
 * writeObjects(). Pictures differ: their object is written as soon as resource() first meets them.
 */
#include "printing/pdfresources.h"

#include "printing/pagepainter.h"
#include "printing/pdffile.h"
#include "printing/taskpool.h"

#include <QPainter>

namespace Printing::Pdf {

FontSet::FontSet(PdfFile &file) : m_file(file) {}

FontSet::~FontSet() = default;

FontChain::FontChain(FontSet &set, const QStringList &families, bool bold)
    : m_set(set), m_families(families), m_bold(bold)
{
    // isEmpty() and first() look only at m_fonts, so families are tried here until one loads or
    // the list ends.
    at(0);
}

PdfFont *FontChain::at(qsizetype i)
{
    // m_tried also moves past families that fail, so none is asked for twice: with A unreadable
    // and B readable, at(0) leaves m_tried at 2 and B at position 0.
    while (m_fonts.size() <= i && m_tried < m_families.size())
        if (PdfFont *f = m_set.typeface(m_families[m_tried++], m_bold))
            m_fonts << f;
    return i < m_fonts.size() ? m_fonts[i] : nullptr;
}

FontChain &FontSet::chain(const FontSpec &spec)
{
    const QString key = spec.family + (spec.bold ? u"|b" : u"|r");
    auto it = m_chains.find(key);
    if (it != m_chains.end())
        return *it->second;
    auto chain = std::make_unique<FontChain>(*this, fontCandidates(spec.family), spec.bold);
    // The regular and the bold chain of one family both come through here; the check keeps the
    // family listed once.
    if (chain->isEmpty() && !m_unreadable.contains(spec.family))
        m_unreadable << spec.family;
    return *m_chains.emplace(key, std::move(chain)).first->second;
}

const QByteArray &FontSet::resource(PdfFont *font)
{
    // Object number 0 marks a font not yet drawn. The order of m_drawn fixes the order of the
    // objects and the index into m_subsets.
    if (font->objectNumber == 0) {
        font->objectNumber = m_file.reserve();
        font->resourceName = "F" + QByteArray::number(++m_named);
        m_drawn << font;
    }
    return font->resourceName;
}

void FontSet::startSubsets(TaskPool &pool)
{
    // Side by side: each takes a millisecond or more for a large Chinese face.
    m_subsets.clear();
    // The tasks hold bare pointers and read the glyphs used, so the fonts must outlive them and no
    // further glyph may be drawn meanwhile.
    for (const PdfFont *font : std::as_const(m_drawn))
        m_subsets.push_back(pool.run([font] { return font->makeSubset(); }));
}

bool FontSet::writeObjects(QString *error)
{
    for (qsizetype i = 0; i < m_drawn.size(); ++i) {
        // get() uses the future up, so the subsets started serve a single call of writeObjects().
        const PdfFont::Subset subset =
            size_t(i) < m_subsets.size() ? m_subsets[size_t(i)].get() : m_drawn[i]->makeSubset();
        if (!m_drawn[i]->writeObjects(m_file, subset, error))
            return false;
    }
    return true;
}

QByteArray FontSet::resourceEntries() const
{
    QByteArray out;
    for (const PdfFont *f : m_drawn)
        out += '/' + f->resourceName + ' ' + QByteArray::number(f->objectNumber) + " 0 R ";
    return out;
}

PdfFont *FontSet::typeface(const QString &family, bool bold)
{
    const QString key = family + (bold ? u"|b" : u"|r");
    auto it = m_asked.constFind(key);
    if (it != m_asked.constEnd())
        return *it;
    PdfFont *font = nullptr;
    if (auto loaded = PdfFont::load(family, bold)) {
        // A face without bold, asked bold, is the same typeface drawn stroked.
        auto same = m_typefaces.find(loaded->identity());
        // Another family name may lead to a typeface already held; the new copy is then dropped
        // and the first one shared.
        if (same == m_typefaces.end())
            same = m_typefaces.emplace(loaded->identity(), std::move(loaded)).first;
        font = same->second.get();
    }
    // A null result is kept too, so an unreadable family is not loaded again.
    m_asked.insert(key, font);
    return font;
}

PictureSet::PictureSet(PdfFile &file) : m_file(file) {}

QByteArray PictureSet::resource(const QImage &picture)
{
    auto it = m_names.constFind(picture.cacheKey());
    if (it != m_names.constEnd())
        return *it;
    QByteArray name;
    if (!picture.isNull()) {
        // Null pictures take an entry in m_names as well, so numbers may skip but do not repeat.
        name = "Im" + QByteArray::number(m_names.size() + 1);
        const int number = m_file.reserve();
        write(number, picture);
        m_entries += '/' + name + ' ' + QByteArray::number(number) + " 0 R ";
    }
    m_names.insert(picture.cacheKey(), name);
    return name;
}

void PictureSet::write(int number, const QImage &picture)
{
    // Transparent parts are shown on white paper.
    QImage rgb(picture.size(), QImage::Format_RGB888);
    rgb.fill(Qt::white);
    {
        // The block ends the painter before the pixels of rgb are read.
        QPainter p(&rgb);
        p.drawImage(0, 0, picture);
    }
    const bool gray = picture.allGray();
    const QImage pixels = gray ? rgb.convertToFormat(QImage::Format_Grayscale8) : rgb;
    const qsizetype rowBytes = qsizetype(pixels.width()) * (gray ? 1 : 3);
    QByteArray data;
    data.reserve(rowBytes * pixels.height());
    // Scan lines are padded to four bytes, so rows are copied without the padding: 5 RGB pixels
    // give 15 bytes of a 16-byte line.
    for (int y = 0; y < pixels.height(); ++y)
        data.append(reinterpret_cast<const char *>(pixels.constScanLine(y)), rowBytes);
    const QByteArray entries = "/Type /XObject /Subtype /Image /Width " + QByteArray::number(pixels.width()) +
                               " /Height " + QByteArray::number(pixels.height()) + " /ColorSpace " +
                               (gray ? "/DeviceGray" : "/DeviceRGB") + " /BitsPerComponent 8";
    m_file.writeStream(number, entries, data);
}

} // namespace Printing::Pdf
