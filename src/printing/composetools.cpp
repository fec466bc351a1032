/*
 * Converts between text boxes and the positions the page composition reckons with: aligned boxes,
 * rounded coordinates and baselines. boxTopForBaseline and baselineOf are inverses and must change
 * together.
 */
#include "printing/composetools.h"

#include "printing/pagecompose.h"
#include "printing/printstyle.h"

#include <cmath>

namespace PageCompose {

using namespace Printing;

int rounded(double value)
{
    return int(std::lround(value));
}

TextItem alignedBox(const QString &name, const QString &text, const FontSpec &font, StyleAlign align, QPointF customAt,
                    double y, double pageWidth, double customTopOffset, PlacedPosition &placed)
{
    TextItem box{name, {}, text, font, Align::Left, true};
    const double height = textHeight(font.points);
    const double width = textWidth(text, font.points);
    // A custom position returns early and leaves placed untouched.
    if (align == StyleAlign::Custom) {
        box.rect = QRectF(customAt.x(), customAt.y() + customTopOffset, width + 2, height);
        return box;
    }
    box.rect = QRectF(0, y, pageWidth, height);
    if (align == StyleAlign::Left) {
        placed.left = 0;
    } else if (align == StyleAlign::Right) {
        box.align = Align::Right;
        placed.left = rounded(pageWidth - (width + 2));
    } else {
        box.align = Align::Center;
        // Notes where the text starts, not the page-wide box. Both halves are rounded separately:
        // page width 700 and text width 101 give 350 - 51 = 299.
        placed.left = rounded(pageWidth / 2) - rounded(width / 2);
    }
    placed.top = rounded(y - customTopOffset);
    return box;
}

double boxTopForBaseline(double baseline, double points, double boxHeight)
{
    const double em = emOf(points);
    // At 12 points the em is 16; baseline 100 and height 20 give 100 - 14.08 + 8 - 10 = 83.92.
    return baseline - kBaselineInEm * em + em / 2 - boxHeight / 2;
}

double baselineOf(const TextItem &box)
{
    const double em = emOf(box.font.points);
    return box.rect.center().y() - em / 2 + kBaselineInEm * em;
}

} // namespace PageCompose
