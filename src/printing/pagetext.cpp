/*
 * Reads back the text of a page by running the painting routine on a canvas that notes glyphs
 * instead of drawing them. The glyphs, each with its place and size, are then sorted into rows and
 * joined to a string without blanks. The check code's text box is left out on that path, while
 * text that already holds a printed caption has it cut out by pattern.
 */
#include "printing/pagetext.h"

#include "printing/checkcode.h"
#include "printing/facechain.h"
#include "printing/pagecanvas.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PageText {

namespace {

// The ideographic em box sits 0.88 em above and 0.12 em below the baseline:
// its middle is 0.38 em above it.
constexpr double kMiddleAboveBaseline = 0.38;

// Takes down the glyphs the painting routine draws, where it draws them.
class GlyphCanvas final : public Printing::PageCanvas
{
public:
    void fillWhite(const QRectF &) override {}
    void drawLine(QPointF, QPointF, double, bool, bool) override {}
    void drawPicture(const QImage &, const QRectF &, const QRectF &) override {}
    // True tells paintPage that the ruling is done, so it draws no lines of its own.
    bool drawSharedRuling(const Printing::PageModel &, int) override { return true; }

    void setFont(const Printing::FontSpec &font) override
    {
        m_font = font;
        m_em = std::max(0.5, font.points) * 96.0 / 72.0;
    }
    // As drawn: that of the font's first typeface.
    double descent() override { return Printing::rawFaceChain(m_font).descent(); }

    void drawCells(double baseline, QStringView text, const QList<double> &cellLeft) override
    {
        // Middles, not baselines, are compared later, so that sizes mixed in one row still line
        // up: em 16 on baseline 100 gives 93.92.
        const double y = baseline - kMiddleAboveBaseline * m_em;
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t c = text[i].unicode();
            const double x = cellLeft.value(i);
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            }
            // A surrogate pair gives one glyph, at the cell of its high half.
            m_glyphs.append({c, x, y, m_em});
        }
    }

    QList<Glyph> m_glyphs;

private:
    Printing::FontSpec m_font;
    double m_em = 16;
};

bool drawsNothing(char32_t c)
{
    return c < 0x20 || QChar::isSpace(c);
}

} // namespace

QString checkCodeItemName()
{
    return u"check_code"_s;
}

QString checkCodeCaption(const QString &code)
{
    return u"校验码 "_s + CheckCode::printed(code);
}

QString textOfGlyphs(QList<Glyph> glyphs)
{
    glyphs.removeIf([](const Glyph &g) { return drawsNothing(g.c); });
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const Glyph &a, const Glyph &b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
    QString out;
    qsizetype rowStart = 0;
    auto endRow = [&](qsizetype end) {
        // Glyphs of one row may differ slightly in y, so the first sort alone does not leave them
        // in order from left to right.
        std::stable_sort(glyphs.begin() + rowStart, glyphs.begin() + end,
                         [](const Glyph &a, const Glyph &b) { return a.x < b.x; });
        for (qsizetype i = rowStart; i < end; ++i)
            out += QString::fromUcs4(&glyphs[i].c, 1);
        out += u'\n';
        rowStart = end;
    };
    for (qsizetype i = 1; i < glyphs.size(); ++i) {
        const Glyph &above = glyphs[i - 1], &g = glyphs[i];
        // The step is measured from the glyph before, not from the row's first: between ems of 16
        // and 12, more than 6 units starts a new row.
        if (g.y - above.y > std::min(above.em, g.em) / 2)
            endRow(i);
    }
    if (!glyphs.isEmpty())
        endRow(glyphs.size());
    return out;
}

QString withoutCheckCode(const QString &text, QString *code)
{
    // No blank is allowed after 校验码, though checkCodeCaption puts one there: textOfGlyphs drops
    // blanks.
    static const QRegularExpression caption(u"校验码[:：]?([%1]{4}-[%1]{4}-[%1]{4})"_s.arg(CheckCode::alphabet()));
    QRegularExpressionMatch last;
    // The last caption counts; earlier ones stay in the text.
    for (QRegularExpressionMatchIterator it = caption.globalMatch(text); it.hasNext();)
        last = it.next();
    if (code)
        *code = last.hasMatch() ? CheckCode::fromTyped(last.captured(1)) : QString();
    if (!last.hasMatch())
        return text;
    QString out = text;
    out.remove(last.capturedStart(), last.capturedLength());
    // A row that held the caption alone goes with it.
    const qsizetype at = last.capturedStart();
    // "a\n", caption, "\nb" has become "a\n\nb" with at = 2; dropping that newline leaves "a\nb".
    if (at < out.size() && out[at] == u'\n' && (at == 0 || out[at - 1] == u'\n'))
        out.remove(at, 1);
    return out;
}

QList<Glyph> glyphsOf(const Printing::Page &page)
{
    Printing::PageModel one;
    one.ruling = Printing::Ruling::None;
    one.pages << page;
    // Only the copy loses the item, so the text is the same with or without a printed code.
    one.pages.first().texts.removeIf([](const Printing::TextItem &t) { return t.name == checkCodeItemName(); });
    GlyphCanvas canvas;
    Printing::paintPage(canvas, one, 0);
    return canvas.m_glyphs;
}

QString pageText(const Printing::Page &page)
{
    return textOfGlyphs(glyphsOf(page));
}

} // namespace PageText
