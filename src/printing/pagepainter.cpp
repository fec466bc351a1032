#include "printing/pagepainter.h"

#include "printing/bundledfonts.h"
#include "printing/facechain.h"
#include "printing/glyphfit.h"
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
#include <QSet>
#include <QTransform>

#include <algorithm>

namespace Printing {

namespace {

constexpr double kUnitsPerMm = 96.0 / 25.4;

// The typefaces that draw the names of the Chinese faces, best first: the
// name itself when a font of that name is installed, then the shipped Fandol
// face, then faces of the same kind and weight that cover far more
// characters (the Ming faces of AR PL, Noto CJK), then symbol faces. A
// character is drawn by the first typeface that has it, in every output.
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
    static const QString song = QStringLiteral("FandolSong");
    static const QStringList symbols = {QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans"),
                                        QStringLiteral("Noto Sans Symbols2"), QStringLiteral("Noto Sans Symbols"),
                                        QStringLiteral("Symbola")};
    // 仿宋 is a light face: the Song and Ming faces of regular weight stand in
    // for it, not the heavier Kai or Hei.
    static const QList<FaceAliases> table = {
        {{u"仿宋", u"仿宋_GB2312", u"FangSong", u"FangSong_GB2312", u"华文仿宋", u"STFangsong", u"方正仿宋_GBK",
          u"方正仿宋简体"},
         QStringList{QStringLiteral("FandolFang"), song, ming, serif, sans} + symbols},
        {{u"楷体", u"楷体_GB2312", u"KaiTi", u"KaiTi_GB2312", u"华文楷体", u"STKaiti", u"方正楷体_GBK",
          u"方正楷体简体"},
         QStringList{QStringLiteral("FandolKai"), kai, ming, serif, sans} + symbols},
        {{u"黑体", u"SimHei", u"华文黑体", u"STHeiti", u"方正黑体_GBK", u"方正黑体简体"},
         QStringList{QStringLiteral("FandolHei"), sans, serif, ming} + symbols},
        {{u"微软雅黑", u"Microsoft YaHei"}, QStringList{sans, QStringLiteral("FandolHei"), serif, ming} + symbols},
        {{u"宋体", u"新宋体", u"SimSun", u"NSimSun", u"华文宋体", u"STSong", u"方正书宋_GBK", u"方正小标宋简体",
          u"方正小标宋_GBK"},
         QStringList{song, serif, ming, sans} + symbols},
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

// Draws on a QPainter whose coordinates are report units at the printable
// area's corner. Each character is drawn by the first typeface of the font's
// chain that has it, fitted to its cells.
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
        if (m_chain && spec == m_spec)
            return;
        m_spec = spec;
        m_chain = &rawFaceChain(spec);
        m_em = m_chain->pixels();
    }

    double descent() override { return m_chain->descent(); }

    void drawCells(double baseline, QStringView text, const QList<double> &cellLeft) override
    {
        m_run.clear();
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t c = text[i].unicode();
            const double left = cellLeft.value(i);
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            }
            if (c < 0x20)
                continue;
            const RawFaceChain::Glyph g = m_chain->find(c);
            if (g.face < 0) {
                flush();
                drawFrame(GlyphFit::missingFrame(c, left, baseline, m_em));
                continue;
            }
            const GlyphFit::Fit fit = GlyphFit::fit(c, g.advance, m_em);
            const QPointF origin(left + fit.offset, baseline);
            const bool bold = m_chain->syntheticBold(g.face);
            if (bold || fit.scale != 1) {
                flush();
                m_p.save();
                m_p.translate(origin);
                m_p.scale(fit.scale, 1);
                drawRun(g.face, {g.index}, {QPointF(0, 0)});
                m_p.restore();
                if (bold)
                    strokeOutline(g, origin, fit.scale);
            } else {
                if (!m_run.isEmpty() && m_runFace != g.face)
                    flush();
                m_runFace = g.face;
                m_run.append(g.index);
                m_runAt.append(origin);
            }
        }
        flush();
    }

private:
    void drawRun(int face, const QList<quint32> &glyphs, const QList<QPointF> &positions)
    {
        QGlyphRun run;
        run.setRawFont(m_chain->face(face));
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        m_p.setPen(Qt::black);
        m_p.drawGlyphRun(QPointF(0, 0), run);
    }

    void flush()
    {
        if (m_run.isEmpty())
            return;
        drawRun(m_runFace, m_run, m_runAt);
        m_run.clear();
        m_runAt.clear();
    }

    // Bold asked of a face without bold: the glyph's outline is stroked
    // around it, as the PDF writer draws it.
    void strokeOutline(const RawFaceChain::Glyph &g, QPointF origin, double scale)
    {
        const QPainterPath glyph =
            QTransform::fromScale(1 / m_em, 1 / m_em).map(m_chain->face(g.face).pathForGlyph(g.index));
        m_p.save();
        m_p.translate(origin);
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(Qt::black);
        m_p.drawPath(syntheticBoldOutline(glyph, scale, m_em));
        m_p.restore();
    }

    void drawFrame(const QRectF &frame)
    {
        QPen pen(Qt::black, GlyphFit::frameWidth(m_em));
        pen.setJoinStyle(Qt::MiterJoin);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(frame);
    }

    QPainter &m_p;
    FontSpec m_spec;
    RawFaceChain *m_chain = nullptr;
    double m_em = 16;
    int m_runFace = -1;
    QList<quint32> m_run;
    QList<QPointF> m_runAt;
};

double emOf(const FontSpec &font)
{
    return std::max(0.5, font.points) * 96.0 / 72.0;
}

// Where the cells of each character of text begin from x, with extra[i]
// after character i.
void cellPositions(QStringView text, double x, double em, const QList<double> &extra, QList<double> &out)
{
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool low = text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate();
        out[i] = low ? out[i - 1] : x;
        if (!low)
            x += GlyphFit::cellWidth(text[i].unicode(), em);
        x += extra.value(i);
    }
}

void layTextItem(PageCanvas &c, const TextItem &t, QList<double> &cells)
{
    if (t.text.isEmpty())
        return;
    c.setFont(t.font);
    const double em = emOf(t.font);
    const double w = GlyphFit::textWidth(t.text, em);
    // The ideographic em box (baseline 0.88 em below its top) is centred in the
    // box, whatever ascent and descent the installed font declares: Chinese type
    // then sits in its box as it does with the Windows fonts, and stacked title
    // lines do not run into each other.
    const double baseline = t.rect.center().y() - em / 2 + 0.88 * em;
    double x = t.rect.left() + 1;
    if (t.align == Align::Right)
        x = t.rect.right() - 1 - w;
    else if (t.align == Align::Center)
        x = t.rect.center().x() - w / 2;
    cellPositions(t.text, x, em, {}, cells);
    c.drawCells(baseline, t.text, cells);
}

// A justified line shares the spare width among its gaps in proportion to
// their weights, so that it ends exactly at the right edge; a line that
// fills its row already is never squeezed. The leading blanks of an indent
// are not drawn: they only move the text.
void layBodyLine(PageCanvas &c, const BodyLine &b, QList<double> &extra, QList<double> &cells)
{
    qsizetype from = 0;
    while (from < b.text.size() && b.text[from] == u' ')
        ++from;
    if (from == b.text.size())
        return;
    c.setFont(b.font);
    const double em = emOf(b.font);
    extra.fill(0, b.text.size());
    if (b.justify) {
        int totalWeight = 0;
        for (qsizetype i = 0; i < b.text.size() && i < b.weights.size(); ++i)
            totalWeight += b.weights[i];
        const double spare = std::max(0.0, b.row.width() - GlyphFit::textWidth(b.text, em));
        for (qsizetype i = 0; totalWeight > 0 && i < b.text.size() && i < b.weights.size(); ++i)
            extra[i] = spare * b.weights[i] / totalWeight;
    }
    cellPositions(b.text, b.row.left(), em, extra, cells);
    c.drawCells(b.row.bottom() - c.descent() - 3, QStringView(b.text).mid(from), cells.mid(from));
}

} // namespace

namespace {

// The installed families, in lower case, read once for each loading of fonts.
const QSet<QString> &installedFamilies()
{
    static QSet<QString> families;
    static int loads = -1;
    if (loads != bundledFontLoads()) {
        families.clear();
        for (const QString &f : QFontDatabase::families())
            families.insert(f.toLower());
        loads = bundledFontLoads();
    }
    return families;
}

bool installed(const QString &family)
{
    return installedFamilies().contains(family.toLower());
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
    QString chosen;
    for (const QString &c : candidatesFor(name)) {
        if (installed(c)) {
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
    for (const QString &c : candidatesFor(name))
        if (!out.contains(c, Qt::CaseInsensitive) && installed(c))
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
    QString last; // the lines of a page share their font: each family is looked at once in a row
    bool any = false;
    auto add = [&](const FontSpec &f) {
        if (any && f.family == last)
            return;
        any = true;
        last = f.family;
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
    QList<double> extra, cells;
    for (const TextItem &t : page.texts) {
        c.setPlace(page.number, 0, t.text);
        layTextItem(c, t, cells);
    }
    for (qsizetype i = 0; i < page.body.size(); ++i) {
        c.setPlace(page.number, int(i + 1), page.body[i].text);
        layBodyLine(c, page.body[i], extra, cells);
    }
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

} // namespace Printing
