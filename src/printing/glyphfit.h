#pragma once

#include <QList>
#include <QRectF>
#include <QStringView>

// How a character is drawn in the cells the page model gives it. The model
// measures in cells, not in the installed font: a single-byte (ASCII)
// character takes one cell, any other character two, a cell being half the
// em. Every output draws a glyph inside its cells: one wider than them is
// condensed horizontally to fit, a narrower single-byte glyph is centred in
// its cell, a narrower wide glyph keeps its place at the left. So no glyph
// leaves the type area or touches its neighbour, whatever the face.
namespace Printing::GlyphFit {

inline int cells(char32_t c)
{
    return c < 0x80 ? 1 : 2;
}

// Width of the character's cells at the em size.
inline double cellWidth(char32_t c, double em)
{
    return cells(c) * em / 2;
}

// Width of a text's cells (a surrogate pair is one character).
inline double textWidth(QStringView text, double em)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
            continue;
        n += cells(text[i].unicode());
    }
    return n * em / 2;
}

struct Fit
{
    double scale = 1;  // horizontal scale of the glyph
    double offset = 0; // from the cell's left edge to the glyph's origin
};

// The glyph of natural advance `advance` (report units) in the cells of c.
inline Fit fit(char32_t c, double advance, double em)
{
    const double width = cellWidth(c, em);
    Fit f;
    if (advance > width && advance > 0)
        f.scale = width / advance;
    else if (c < 0x80)
        f.offset = (width - advance) / 2;
    return f;
}

// The frame drawn for a character that no typeface has (never the font's
// missing-glyph box): inside its cells, on the baseline y.
inline QRectF missingFrame(char32_t c, double left, double baseline, double em)
{
    const double width = cellWidth(c, em);
    return QRectF(left + 0.12 * width, baseline - 0.8 * em, 0.76 * width, 0.88 * em);
}

// Pen width of the frame and of the synthetic bold's outline stroke.
inline double frameWidth(double em)
{
    return em / 24;
}
inline double boldStroke(double em)
{
    return em / 24;
}

} // namespace Printing::GlyphFit
