#include "printing/pagepainter.h"

#include "printing/bundledfonts.h"
#include "printing/fonttables.h"
#include "printing/pagecanvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>

namespace printing {

namespace {

constexpr double kUnitsPerMm = 96.0 / 25.4;

// The typefaces that draw the names of the Chinese faces, best first: the
// name itself when a font of that name is installed, then the shipped Fandol
// face, then the system's CJK fonts.
struct FaceAliases
{
    QList<QStringView> names;
    QStringList typefaces;
};

const QList<FaceAliases> &faceAliases()
{
    static const QString serif = QStringLiteral("Noto Serif CJK SC");
    static const QString sans = QStringLiteral("Noto Sans CJK SC");
    static const QString ming = QStringLiteral("AR PL UMing CN");
    static const QString kai = QStringLiteral("AR PL UKai CN");
    static const QList<FaceAliases> table = {
        {{u"仿宋", u"仿宋_GB2312", u"FangSong", u"FangSong_GB2312", u"华文仿宋", u"STFangsong", u"方正仿宋_GBK",
          u"方正仿宋简体"},
         {QStringLiteral("FandolFang"), ming, serif, kai}},
        {{u"楷体", u"楷体_GB2312", u"KaiTi", u"KaiTi_GB2312", u"华文楷体", u"STKaiti", u"方正楷体_GBK",
          u"方正楷体简体"},
         {QStringLiteral("FandolKai"), kai, ming, serif}},
        {{u"黑体", u"SimHei", u"华文黑体", u"STHeiti", u"方正黑体_GBK", u"方正黑体简体"},
         {QStringLiteral("FandolHei"), sans, serif, ming}},
        {{u"微软雅黑", u"Microsoft YaHei"}, {sans, QStringLiteral("FandolHei"), serif, ming}},
        {{u"宋体", u"新宋体", u"SimSun", u"NSimSun", u"华文宋体", u"STSong", u"方正书宋_GBK", u"方正小标宋简体",
          u"方正小标宋_GBK"},
         {QStringLiteral("FandolSong"), serif, ming, sans}},
    };
    return table;
}

QStringList candidatesFor(const QString &name)
{
    const QList<FaceAliases> &table = faceAliases();
    for (const FaceAliases &face : table)
        for (QStringView alias : face.names)
            if (name.compare(alias, Qt::CaseInsensitive) == 0)
                return QStringList{name} + face.typefaces;
    return QStringList{name} + table.last().typefaces; // the 宋体 stand-in
}

// Advances of the body font's characters, in report units, and its glyphs
// (one raw font per typeface and size for the whole run, so that glyphs are
// loaded once).
class AdvanceCache
{
public:
    AdvanceCache(const FontSpec &spec, const QFont &font, const QPaintDevice *device)
        : m_fm(font, const_cast<QPaintDevice *>(device))
    {
        if (spec.bold)
            return; // synthetic bold is left to the text engine
        static QHash<QString, QRawFont> rawFonts;
        const double pixels = std::max(0.5, spec.points) * 96.0 / 72.0;
        const QString key = font.family() + u'/' + QString::number(pixels);
        auto it = rawFonts.find(key);
        if (it == rawFonts.end()) {
            QRawFont raw = QRawFont::fromFont(QFont(font.family()));
            if (raw.isValid())
                raw.setPixelSize(pixels);
            it = rawFonts.insert(key, raw);
        }
        m_raw = *it;
    }
    qreal advance(QChar c)
    {
        auto it = m_map.constFind(c.unicode());
        if (it != m_map.constEnd())
            return *it;
        const qreal a = m_fm.horizontalAdvance(c);
        m_map.insert(c.unicode(), a);
        return a;
    }
    const QFontMetricsF &metrics() const { return m_fm; }
    const QRawFont &rawFont() const { return m_raw; }
    // The glyph of a character and its advance; false when the font lacks it.
    bool glyph(QChar c, quint32 *index, qreal *adv)
    {
        if (!m_raw.isValid() || c.isSurrogate())
            return false;
        auto it = m_glyphs.constFind(c.unicode());
        if (it == m_glyphs.constEnd()) {
            quint32 g = 0;
            int count = 1;
            m_raw.glyphIndexesForChars(&c, 1, &g, &count);
            QPointF a;
            if (g != 0)
                m_raw.advancesForGlyphIndexes(&g, &a, 1);
            it = m_glyphs.insert(c.unicode(), {g, a.x()});
        }
        *index = it->first;
        *adv = it->second;
        return it->first != 0;
    }

private:
    QFontMetricsF m_fm;
    QRawFont m_raw;
    QHash<char16_t, qreal> m_map;
    QHash<char16_t, QPair<quint32, qreal>> m_glyphs;
};

// Draws on a QPainter whose coordinates are report units at the printable
// area's corner.
class PainterCanvas final : public PageCanvas
{
public:
    explicit PainterCanvas(QPainter &p) : m_p(p) {}

    void fillWhite(const QRectF &rect) override { m_p.fillRect(rect, Qt::white); }

    void drawLine(QPointF from, QPointF to, double width, bool dashed, bool flatCap) override
    {
        QPen pen(Qt::black, width);
        if (flatCap)
            pen.setCapStyle(Qt::FlatCap);
        if (dashed)
            pen.setDashPattern({6, 4});
        m_p.setPen(pen);
        m_p.drawLine(from, to);
    }

    void drawPicture(const QImage &picture, const QRectF &target, const QRectF &clip) override
    {
        m_p.save();
        if (!clip.isEmpty())
            m_p.setClipRect(clip);
        m_p.drawImage(target, picture);
        m_p.restore();
    }

    void setFont(const FontSpec &spec) override
    {
        if (m_cache && spec == m_spec)
            return;
        m_spec = spec;
        const QFont font = deviceFont(spec, m_p.device());
        m_cache = std::make_unique<AdvanceCache>(spec, font, m_p.device());
        m_p.setFont(font);
        m_p.setPen(Qt::black);
        // The PDF engine of printers embeds the face as it is: bold asked of a
        // face that is not bold would print regular, unlike the screen. Such
        // text is drawn as the thickened outlines the text engine makes.
        m_outlineBold = spec.bold && m_p.paintEngine() && m_p.paintEngine()->type() == QPaintEngine::Pdf &&
                        fonttables::weightClass(QRawFont::fromFont(font)) < 600;
    }

    double descent() override { return m_cache->metrics().descent(); }

    double advance(QChar c) override
    {
        quint32 index = 0;
        qreal a = 0;
        if (m_cache->glyph(c, &index, &a))
            return a;
        return m_cache->advance(c);
    }

    double textWidth(QStringView text) override
    {
        // The glyphs at the exact size, as drawGlyphRun() places them (the
        // text engine rounds the size to whole pixels).
        if (!m_outlineBold && m_cache->rawFont().isValid()) {
            double w = 0;
            for (QChar c : text) {
                quint32 index = 0;
                qreal a = 0;
                if (!m_cache->glyph(c, &index, &a))
                    return m_cache->metrics().horizontalAdvance(text.toString());
                w += a;
            }
            return w;
        }
        return m_cache->metrics().horizontalAdvance(text.toString());
    }

    void drawText(QPointF baseline, QStringView text) override
    {
        if (!m_outlineBold) {
            if (!drawGlyphRun(baseline, text, {}))
                m_p.drawText(baseline, text.toString());
            return;
        }
        QPainterPath path;
        path.addText(baseline, m_p.font(), text.toString());
        m_p.fillPath(path, Qt::black);
    }

    void drawSpacedText(QPointF baseline, QStringView text, const QList<double> &extra) override
    {
        if (!m_outlineBold && drawGlyphRun(baseline, text, extra))
            return;
        // A character the typeface lacks, or bold drawn as outlines: runs
        // between the gaps, so that the text engine can take a character
        // from another font.
        qreal x = baseline.x();
        qsizetype runStart = 0;
        qreal runWidth = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            runWidth += advance(text[i]);
            const double e = i < extra.size() ? extra[i] : 0;
            if (e != 0 || i + 1 == text.size()) {
                drawText(QPointF(x, baseline.y()), text.mid(runStart, i - runStart + 1));
                x += runWidth + e;
                runStart = i + 1;
                runWidth = 0;
            }
        }
    }

private:
    // The whole line as one glyph run; false when the typeface lacks a character.
    bool drawGlyphRun(QPointF baseline, QStringView text, const QList<double> &extra)
    {
        const qsizetype n = text.size();
        QList<quint32> glyphs(n);
        QList<QPointF> positions(n);
        qreal x = baseline.x();
        for (qsizetype i = 0; i < n; ++i) {
            qreal a = 0;
            if (!m_cache->glyph(text[i], &glyphs[i], &a))
                return false;
            positions[i] = QPointF(x, baseline.y());
            x += a + (i < extra.size() ? extra[i] : 0);
        }
        QGlyphRun run;
        run.setRawFont(m_cache->rawFont());
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        m_p.drawGlyphRun(QPointF(0, 0), run);
        return true;
    }

    QPainter &m_p;
    FontSpec m_spec;
    std::unique_ptr<AdvanceCache> m_cache;
    bool m_outlineBold = false;
};

void layTextItem(PageCanvas &c, const TextItem &t)
{
    if (t.text.isEmpty())
        return;
    c.setFont(t.font);
    const double w = c.textWidth(t.text);
    // The ideographic em box (baseline 0.88 em below its top) is centred in the
    // box, whatever ascent and descent the installed font declares: Chinese type
    // then sits in its box as it does with the Windows fonts, and stacked title
    // lines do not run into each other.
    const double em = t.font.points * 96.0 / 72.0;
    const double baseline = t.rect.center().y() - em / 2 + 0.88 * em;
    double x = t.rect.left() + 1;
    if (t.align == Align::Right)
        x = t.rect.right() - 1 - w;
    else if (t.align == Align::Center)
        x = t.rect.center().x() - w / 2;
    c.drawText(QPointF(x, baseline), t.text);
}

// A justified line shares the spare width among its gaps in proportion to
// their weights, so that it ends exactly at the right edge.
void layBodyLine(PageCanvas &c, const BodyLine &b, QList<double> &extra)
{
    if (QStringView(b.text).trimmed().isEmpty())
        return;
    c.setFont(b.font);
    const QPointF start(b.row.left(), b.row.bottom() - c.descent() - 3);
    if (!b.justify) {
        c.drawText(start, b.text);
        return;
    }
    double natural = 0;
    int totalWeight = 0;
    for (qsizetype i = 0; i < b.text.size(); ++i) {
        natural += c.advance(b.text[i]);
        if (i < b.weights.size())
            totalWeight += b.weights[i];
    }
    if (totalWeight == 0) {
        c.drawText(start, b.text);
        return;
    }
    const double spare = b.row.width() - natural;
    extra.resize(b.text.size());
    for (qsizetype i = 0; i < b.text.size(); ++i)
        extra[i] = i < b.weights.size() ? spare * b.weights[i] / totalWeight : 0;
    c.drawSpacedText(start, b.text, extra);
}

} // namespace

QString resolveFontFamily(const QString &styleName)
{
    static QHash<QString, QString> resolved;
    static int loads = 0;
    if (loads != bundledFontLoads()) { // fonts loaded since: choose again
        resolved.clear();
        loads = bundledFontLoads();
    }
    const QString name = styleName.trimmed().isEmpty() ? QStringLiteral("宋体") : styleName.trimmed();
    auto it = resolved.constFind(name);
    if (it != resolved.constEnd())
        return *it;
    const QStringList installed = QFontDatabase::families();
    QString chosen;
    for (const QString &c : candidatesFor(name)) {
        if (installed.contains(c, Qt::CaseInsensitive)) {
            chosen = c;
            break;
        }
    }
    if (chosen.isEmpty())
        chosen = name; // nothing known installed: leave the choice to the font matcher
    resolved.insert(name, chosen);
    return chosen;
}

QStringList fontCandidates(const QString &styleName)
{
    const QString name = styleName.trimmed().isEmpty() ? QStringLiteral("宋体") : styleName.trimmed();
    const QString first = resolveFontFamily(name);
    QStringList out{first};
    const QStringList installed = QFontDatabase::families();
    for (const QString &c : candidatesFor(name))
        if (!out.contains(c, Qt::CaseInsensitive) && installed.contains(c, Qt::CaseInsensitive))
            out << c;
    return out;
}

QStringList chineseFaceNames()
{
    QStringList out;
    for (const FaceAliases &face : faceAliases())
        for (QStringView alias : face.names)
            out << alias.toString();
    return out;
}

QString fontMappingNote(const PageModel &model)
{
    QStringList names;
    auto add = [&names](const FontSpec &f) {
        const QString n = f.family.trimmed().isEmpty() ? QStringLiteral("宋体") : f.family.trimmed();
        if (!names.contains(n))
            names << n;
    };
    for (const Page &page : model.pages) {
        for (const auto &t : page.texts)
            add(t.font);
        for (const auto &b : page.body)
            add(b.font);
    }
    QStringList parts;
    for (const QString &n : names)
        parts << n + u'=' + resolveFontFamily(n);
    return parts.join(QStringLiteral("; "));
}

QFont deviceFont(const FontSpec &spec, const QPaintDevice *device)
{
    QFont f(resolveFontFamily(spec.family));
    const int dpi = device ? device->logicalDpiY() : 96;
    f.setPointSizeF(std::max(0.5, spec.points) * 96.0 / (dpi > 0 ? dpi : 96));
    f.setBold(spec.bold);
    f.setKerning(false);
    return f;
}

double scaleFor(const QPaintDevice *device)
{
    const int dpi = device ? device->logicalDpiX() : 96;
    return (dpi > 0 ? dpi : 96) / 96.0;
}

void paintPage(PageCanvas &c, const PageModel &model, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= model.pages.size())
        return;
    const Page &page = model.pages[pageIndex];

    // Ruled background.
    if (model.ruling != Ruling::None) {
        const QSize picture = model.backgroundImage.isEmpty() ? QSize() : model.background.size();
        if (picture.isValid()) {
            QRectF clip;
            if (page.ruledFrom > 1 && page.ruledFrom < model.ruledPositions.size())
                clip = QRectF(0, model.ruledPositions[page.ruledFrom] - 3, model.pageWidth, picture.height());
            c.drawPicture(model.background, QRectF(0, 0, model.pageWidth, picture.height()), clip);
        } else if (model.backgroundImage.isEmpty() && !c.drawSharedRuling(model, page.ruledFrom)) {
            for (qsizetype i = std::max(1, page.ruledFrom); i < model.ruledPositions.size(); ++i) {
                const double y = model.ruledPositions[i];
                c.drawLine(QPointF(0, y), QPointF(model.pageWidth, y), 0.8, model.ruling == Ruling::Dashed, false);
            }
        }
    }

    // White backs hide the ruled lines behind the boxes.
    for (const TextItem &t : page.texts)
        if (t.whiteBack)
            c.fillWhite(t.rect);
    for (const LineItem &l : page.lines)
        c.drawLine(l.from, l.to, l.width, l.dashed, true);
    for (const TextItem &t : page.texts)
        layTextItem(c, t);
    QList<double> extra;
    for (const BodyLine &b : page.body)
        layBodyLine(c, b, extra);
}

void paintPage(QPainter &p, const PageModel &model, int pageIndex)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.translate(model.marginsMm.left() * kUnitsPerMm, model.marginsMm.top() * kUnitsPerMm);
    PainterCanvas canvas(p);
    paintPage(canvas, model, pageIndex);
    p.restore();
}

} // namespace printing
