#pragma once

#include "printing/pagemodel.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringView>

// What the painting routine needs of a surface. paintPage() lays out a page of
// the model once, in report units from the top-left corner of the printable
// area (the canvas places that corner at the margins), and a canvas draws it:
// on a QPainter (screen, printer, pictures) or straight into a PDF file.
namespace Printing {

class PageCanvas
{
public:
    virtual ~PageCanvas() = default;

    virtual void fillWhite(const QRectF &rect) = 0;
    // flatCap: the line ends exactly at its points; else half the width beyond.
    virtual void drawLine(QPointF from, QPointF to, double width, bool dashed, bool flatCap) = 0;
    // The picture drawn into target, clipped to clip when it is not empty.
    virtual void drawPicture(const QImage &picture, const QRectF &target, const QRectF &clip) = 0;

    virtual void setFont(const FontSpec &font) = 0;
    // Of the first typeface of the current font, in report units.
    virtual double descent() = 0;
    // Draws the characters of text on the baseline y, the cells of character
    // i starting at cellLeft[i] (one entry per UTF-16 unit; that of a low
    // surrogate is not used). Each glyph is fitted to its cells (glyphfit.h).
    virtual void drawCells(double baseline, QStringView text, const QList<double> &cellLeft) = 0;

    // What is drawn next: a body line (1-based on its page) or, with line 0,
    // the text box of that text.
    virtual void setPlace(int /*page*/, int /*line*/, const QString & /*text*/) {}

    // The ruled lines of the model from index ruledFrom on, as one drawing the
    // canvas shares between its pages. False: the canvas has none, and the
    // lines are drawn one by one.
    virtual bool drawSharedRuling(const PageModel & /*model*/, int /*ruledFrom*/) { return false; }
};

// Lays out page pageIndex of the model onto the canvas.
void paintPage(PageCanvas &canvas, const PageModel &model, int pageIndex);

} // namespace Printing
