/*
 * Finds, for each character, the first typeface in a family's list of candidates that can draw it,
 * and reports the characters none can. rawFaceChain keeps one chain per family, boldness and size;
 * each chain loads its typefaces as characters need them and remembers the answers. Faces without
 * a bold of their own are marked synthetic, and syntheticBoldOutline makes the stroke that
 * thickens them. The caches depend on the loaded fonts and are dropped when bundledFontLoads
 * changes.
 */
#include "printing/facechain.h"

#include "printing/bundledfonts.h"
#include "printing/fonttables.h"
#include "printing/glyphfit.h"
#include "printing/pagepainter.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainterPathStroker>
#include <QPointF>
#include <QTransform>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace Printing {

bool hasBoldFace(const QString &family)
{
    static QHash<QString, bool> known;
    static int loads = -1;
    // Fonts loaded since the last call may have brought a bold face, so earlier answers no longer
    // count.
    if (loads != bundledFontLoads()) {
        known.clear();
        loads = bundledFontLoads();
    }
    auto it = known.constFind(family);
    if (it == known.constEnd()) {
        bool bold = false;
        for (const QString &style : QFontDatabase::styles(family))
            bold = bold || QFontDatabase::weight(family, style) >= QFont::DemiBold;
        it = known.insert(family, bold);
    }
    return *it;
}

RawFaceChain::RawFaceChain(const QString &family, bool bold, double pixels)
    : m_pixels(pixels), m_bold(bold), m_families(fontCandidates(family))
{
    // The first typeface is loaded at once, because descent answers from it before any character
    // has been looked up.
    loadNext();
}

// Loads the next typeface of the chain that can be read; false when there is none.
bool RawFaceChain::loadNext()
{
    while (!m_families.isEmpty()) {
        // Names are taken off the list as they are tried, so an unreadable typeface is not tried
        // again by this chain.
        const QString family = m_families.takeFirst();
        QFont font(family);
        font.setBold(m_bold && hasBoldFace(family));
        font.setKerning(false);
        QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid())
            continue;
        // Judged by the face actually obtained, as font matching may answer a bold request with a
        // lighter one.
        const bool synthetic = m_bold && FontTables::weightClass(raw) < 600;
        if (synthetic) {
            // The face as it is: the text engines would embolden it each in
            // their own way; it is thickened here as in the PDF.
            font.setBold(false);
            raw = QRawFont::fromFont(font);
        }
        // Different names can resolve to the same face through substitution; keeping it twice
        // would only repeat failed lookups.
        const QString identity = raw.familyName() + u'|' + raw.styleName();
        if (m_identities.contains(identity))
            continue;
        m_identities << identity;
        raw.setPixelSize(m_pixels);
        m_faces.append(Face{raw, synthetic});
        return true;
    }
    return false;
}

RawFaceChain::Glyph RawFaceChain::find(char32_t c)
{
    // Misses are remembered as well, so a character no typeface has does not search the chain
    // again.
    if (auto it = m_glyphs.constFind(c); it != m_glyphs.constEnd())
        return *it;
    const auto units = QChar::fromUcs4(c); // one or two UTF-16 units
    const QStringView unitView = units;
    const QChar *chars = unitView.data();
    const int n = int(unitView.size());
    Glyph g;
    // Later typefaces are loaded only when a character needs them.
    for (int i = 0; i < m_faces.size() || loadNext(); ++i) {
        quint32 indexes[2] = {0, 0};
        int count = 2;
        // A surrogate pair must yield a single glyph, and index 0 is the font's glyph for missing
        // characters, so neither two glyphs nor index 0 counts as found.
        if (!m_faces[i].raw.glyphIndexesForChars(chars, n, indexes, &count) || count != 1 || indexes[0] == 0)
            continue;
        QPointF advance;
        // Design metrics keep the advance free of rounding to screen pixels.
        m_faces[i].raw.advancesForGlyphIndexes(indexes, &advance, 1, QRawFont::UseDesignMetrics);
        g = Glyph{i, indexes[0], advance.x()};
        break;
    }
    m_glyphs.insert(c, g);
    return g;
}

double RawFaceChain::descent() const
{
    // With no readable typeface, falls back to 0.12 of the em.
    return m_faces.isEmpty() ? 0.12 * m_pixels : m_faces.first().raw.descent();
}

// Takes an outline measured in ems and returns only the stroke around it, sized for em; the
// glyph's own fill is not included. The horizontal scale is applied before stroking, so it narrows
// the shape but not the added thickness. With em 16 and scale 0.9, x = 0.5 becomes 450 on the grid
// and 7.2 in the result.
QPainterPath syntheticBoldOutline(const QPainterPath &glyph, double scale, double em)
{
    // Made in thousandths of the em, so that flattening the curves stays far
    // below what the paper shows.
    constexpr double kGrid = 1000;
    QPainterPathStroker stroker;
    stroker.setWidth(GlyphFit::boldStroke(em) * kGrid / em);
    // Mitred corners, cut where they would stand out: as round as the
    // eye sees at this width, and far fewer curves to make and to write.
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(2);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setCurveThreshold(4); // four thousandths of the em
    QPainterPath stroke = QTransform::fromScale(em / kGrid, em / kGrid)
                              .map(stroker.createStroke(QTransform::fromScale(kGrid * scale, kGrid).map(glyph)));
    // The stroke's contours may overlap; with the odd-even rule the overlaps would show as holes.
    stroke.setFillRule(Qt::WindingFill);
    return stroke;
}

// The reference stays valid until the first call after another font load, which destroys all
// chains; fetch it anew rather than storing it.
RawFaceChain &rawFaceChain(const FontSpec &spec)
{
    static std::unordered_map<QString, std::unique_ptr<RawFaceChain>> chains;
    static int loads = -1;
    if (loads != bundledFontLoads()) {
        chains.clear();
        loads = bundledFontLoads();
    }
    // Sizes below half a point are raised to it, so the pixel size stays positive; 12 points give
    // 16 pixels.
    const double pixels = std::max(0.5, spec.points) * 96.0 / 72.0;
    const QString key = spec.family + (spec.bold ? u"|b|" : u"|r|") + QString::number(pixels, 'g', 10);
    auto it = chains.find(key);
    if (it == chains.end())
        it = chains.emplace(key, std::make_unique<RawFaceChain>(spec.family, spec.bold, pixels)).first;
    return *it->second;
}

namespace {

// Adds the characters of text that no typeface of font has.
void collect(const QString &text, const FontSpec &font, int page, int line, QList<UnprintableChar> &out)
{
    // Whether a typeface has a character does not depend on size, so one fixed size serves texts
    // of all sizes.
    RawFaceChain &chain = rawFaceChain(FontSpec{font.family, 16, font.bold});
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // Control characters and plain spaces are passed over, as they leave no mark to miss.
        if (c < 0x20 || c == u' ' || chain.find(c).face >= 0)
            continue;
        const QString place = line == 0 ? text : QString();
        const bool known = std::any_of(out.cbegin(), out.cend(), [&](const UnprintableChar &u) {
            return u.c == c && u.page == page && u.line == line && u.place == place;
        });
        if (!known)
            out.append(UnprintableChar{c, page, line, place});
    }
}

} // namespace

QList<UnprintableChar> unprintableCharacters(const PageModel &model)
{
    QList<UnprintableChar> out;
    for (const Page &page : model.pages) {
        for (const TextItem &t : page.texts)
            collect(t.text, t.font, page.number, 0, out);
        // Body lines count from 1, which leaves 0 free for the other texts.
        for (qsizetype i = 0; i < page.body.size(); ++i)
            collect(page.body[i].text, page.body[i].font, page.number, int(i + 1), out);
    }
    return out;
}

QString unprintableMessage(const QList<UnprintableChar> &chars)
{
    if (chars.isEmpty())
        return {};
    QStringList lines;
    constexpr int kShown = 12;
    for (qsizetype i = 0; i < chars.size() && i < kShown; ++i) {
        const UnprintableChar &u = chars[i];
        QString where = QStringLiteral("第%1页").arg(u.page);
        if (u.line > 0) {
            where += QStringLiteral("第%1行").arg(u.line);
        } else {
            const QString shown = u.place.size() > 16 ? u.place.left(16) + QStringLiteral("…") : u.place;
            where += QStringLiteral("“%1”中").arg(shown);
        }
        // The code point is padded to at least four digits: é appears as U+00E9, while five-digit
        // values stay whole.
        lines << QStringLiteral("“%1”（U+%2），%3")
                     .arg(QString::fromUcs4(&u.c, 1),
                          QString::number(quint32(u.c), 16).toUpper().rightJustified(4, u'0'), where);
    }
    // Fifteen entries give twelve lines and a closing one that counts the other 3.
    if (chars.size() > kShown)
        lines << QStringLiteral("另有%1处").arg(chars.size() - kShown);
    return QStringLiteral("以下字符没有可用的字体，无法打印，将印为空框：\n") + lines.join(u'\n');
}

} // namespace Printing
