#include "printing/pagepainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>

#include <algorithm>

namespace printing {

namespace {

constexpr double kUnitsPerMm = 96.0 / 25.4;

QStringList candidatesFor(const QString &name)
{
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    const QString ming = QStringLiteral("AR PL UMing CN");
    const QString kai = QStringLiteral("AR PL UKai CN");
    if (name == u"仿宋" || name == u"仿宋_GB2312" || name.compare(u"FangSong", Qt::CaseInsensitive) == 0)
        return {ming, serif, kai};
    if (name == u"楷体" || name == u"楷体_GB2312" || name.compare(u"KaiTi", Qt::CaseInsensitive) == 0)
        return {kai, ming, serif};
    if (name == u"黑体" || name == u"微软雅黑" || name.compare(u"SimHei", Qt::CaseInsensitive) == 0)
        return {sans, serif, ming};
    if (name == u"宋体" || name == u"新宋体" || name.compare(u"SimSun", Qt::CaseInsensitive) == 0)
        return {serif, ming, sans};
    return {name, serif, ming, sans};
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

// A justified line as one glyph run; false when the font lacks a character.
bool drawGlyphLine(QPainter &p, const BodyLine &b, AdvanceCache &cache, qreal baseline)
{
    const qsizetype n = b.text.size();
    QList<quint32> glyphs(n);
    QList<qreal> advances(n);
    qreal natural = 0;
    int totalWeight = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!cache.glyph(b.text[i], &glyphs[i], &advances[i]))
            return false;
        natural += advances[i];
        if (i < b.weights.size())
            totalWeight += b.weights[i];
    }
    const qreal spare = b.row.width() - natural;
    QList<QPointF> positions(n);
    qreal x = b.row.left();
    for (qsizetype i = 0; i < n; ++i) {
        positions[i] = QPointF(x, baseline);
        x += advances[i];
        if (totalWeight > 0 && i < b.weights.size())
            x += spare * b.weights[i] / totalWeight;
    }
    QGlyphRun run;
    run.setRawFont(cache.rawFont());
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    p.drawGlyphRun(QPointF(0, 0), run);
    return true;
}

void drawTextItem(QPainter &p, const TextItem &t)
{
    if (t.text.isEmpty())
        return;
    const QFont font = deviceFont(t.font, p.device());
    p.setFont(font);
    const QFontMetricsF fm(font, p.device());
    const qreal w = fm.horizontalAdvance(t.text);
    // The ideographic em box (baseline 0.88 em below its top) is centred in the
    // box, whatever ascent and descent the installed font declares: Chinese type
    // then sits in its box as it does with the Windows fonts, and stacked title
    // lines do not run into each other.
    const qreal em = t.font.points * 96.0 / 72.0;
    const qreal baseline = t.rect.center().y() - em / 2 + 0.88 * em;
    qreal x = t.rect.left() + 1;
    if (t.align == Align::Right)
        x = t.rect.right() - 1 - w;
    else if (t.align == Align::Center)
        x = t.rect.center().x() - w / 2;
    p.drawText(QPointF(x, baseline), t.text);
}

// Draws a body line; a justified line shares the spare width among its gaps
// in proportion to their weights, so that it ends exactly at the right edge.
void drawBodyLine(QPainter &p, const BodyLine &b, AdvanceCache &cache)
{
    if (b.text.trimmed().isEmpty())
        return;
    const QFontMetricsF &fm = cache.metrics();
    const qreal baseline = b.row.bottom() - fm.descent() - 3;
    if (!b.justify) {
        p.drawText(QPointF(b.row.left(), baseline), b.text);
        return;
    }
    if (drawGlyphLine(p, b, cache, baseline))
        return;
    qreal natural = 0;
    int totalWeight = 0;
    for (qsizetype i = 0; i < b.text.size(); ++i) {
        natural += cache.advance(b.text[i]);
        if (i < b.weights.size())
            totalWeight += b.weights[i];
    }
    if (totalWeight == 0) {
        p.drawText(QPointF(b.row.left(), baseline), b.text);
        return;
    }
    const qreal spare = b.row.width() - natural;
    qreal x = b.row.left();
    qsizetype runStart = 0;
    qreal runWidth = 0;
    for (qsizetype i = 0; i < b.text.size(); ++i) {
        runWidth += cache.advance(b.text[i]);
        const int w = i < b.weights.size() ? b.weights[i] : 0;
        if (w > 0 || i + 1 == b.text.size()) {
            p.drawText(QPointF(x, baseline), b.text.mid(runStart, i - runStart + 1));
            x += runWidth + spare * w / totalWeight;
            runStart = i + 1;
            runWidth = 0;
        }
    }
}

} // namespace

QString resolveFontFamily(const QString &styleName)
{
    static QHash<QString, QString> resolved;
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

void paintPage(QPainter &p, const PageModel &model, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= model.pages.size())
        return;
    const Page &page = model.pages[pageIndex];
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.translate(model.marginsMm.left() * kUnitsPerMm, model.marginsMm.top() * kUnitsPerMm);

    // Ruled background.
    if (model.ruling != Ruling::None) {
        if (!model.backgroundImage.isEmpty()) {
            const QImage picture(model.backgroundImage);
            if (!picture.isNull()) {
                p.save();
                if (page.ruledFrom > 1 && page.ruledFrom < model.ruledPositions.size())
                    p.setClipRect(QRectF(0, model.ruledPositions[page.ruledFrom] - 3, model.pageWidth,
                                         picture.height()));
                p.drawImage(QRectF(0, 0, model.pageWidth, picture.height()), picture);
                p.restore();
            }
        } else {
            QPen pen(Qt::black, 0.8);
            if (model.ruling == Ruling::Dashed)
                pen.setDashPattern({6, 4});
            p.setPen(pen);
            for (qsizetype i = std::max(1, page.ruledFrom); i < model.ruledPositions.size(); ++i) {
                const double y = model.ruledPositions[i];
                p.drawLine(QPointF(0, y), QPointF(model.pageWidth, y));
            }
        }
    }

    // White backs hide the ruled lines behind the boxes.
    for (const TextItem &t : page.texts)
        if (t.whiteBack)
            p.fillRect(t.rect, Qt::white);
    for (const LineItem &l : page.lines) {
        QPen pen(Qt::black, l.width);
        pen.setCapStyle(Qt::FlatCap);
        if (l.dashed)
            pen.setDashPattern({6, 4});
        p.setPen(pen);
        p.drawLine(l.from, l.to);
    }
    p.setPen(Qt::black);
    for (const TextItem &t : page.texts)
        drawTextItem(p, t);

    if (!page.body.isEmpty()) {
        FontSpec current = page.body.first().font;
        QFont font = deviceFont(current, p.device());
        auto cache = std::make_unique<AdvanceCache>(current, font, p.device());
        p.setFont(font);
        for (const BodyLine &b : page.body) {
            if (b.font.family != current.family || b.font.points != current.points || b.font.bold != current.bold) {
                current = b.font;
                font = deviceFont(current, p.device());
                cache = std::make_unique<AdvanceCache>(current, font, p.device());
                p.setFont(font);
            }
            drawBodyLine(p, b, *cache);
        }
    }
    p.restore();
}

bool writePdf(const PageModel &model, const QString &fileName, QString *error)
{
    QPdfWriter writer(fileName);
    writer.setResolution(96);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Millimeter));
    writer.setTitle(model.title);
    writer.setCreator(QStringLiteral("Qindral; fonts: ") + fontMappingNote(model));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入文件：") + fileName;
        return false;
    }
    const double s = scaleFor(&writer);
    for (int i = 0; i < model.pages.size(); ++i) {
        if (i > 0 && !writer.newPage()) {
            if (error)
                *error = QStringLiteral("无法写入文件：") + fileName;
            painter.end();
            return false;
        }
        painter.resetTransform();
        painter.scale(s, s);
        paintPage(painter, model, i);
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("无法写入文件：") + fileName;
        return false;
    }
    return true;
}

} // namespace printing
