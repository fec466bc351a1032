#pragma once

#include "printing/pagecompose.h"
#include "printing/pagemodel.h"
#include "printing/printstyle.h"

#include <QPointF>
#include <QString>

// Small helpers shared by the parts of the page composition.
namespace PageCompose {

// Rounding of positions: halves away from zero.
int rounded(double value);

// Text is drawn with its em box (the type size) centred in its box and the
// baseline 0.88 em below the em's top, whatever the face declares.
inline constexpr double kBaselineInEm = 0.88;
// The em of a type size in units.
inline double emOf(double points)
{
    return points * 96.0 / 72.0;
}
// The top of a box of the given height whose text stands on baseline.
double boxTopForBaseline(double baseline, double points, double boxHeight);
// The baseline of a text box as it is drawn.
double baselineOf(const Printing::TextItem &box);

// The line a particulars row stands on lies this far above the bottom of its
// boxes as placed (on the ruled line the block is snapped to for the last row),
// and the baseline of the row this far above that line: clear of the
// descenders of Chinese and Latin type (0.12 and about 0.22 em below it).
inline constexpr double kLineBelowBox = 2;
inline double baselineAboveRowLine(double points)
{
    return 0.3 * emOf(points) + 2;
}

// Text box of a title element, header or foot signature aligned across the page
// width at top y, or placed at customAt (its top customTopOffset lower: the
// top of the band the box sits in) when the alignment is custom. An aligned
// box notes its rounded left and top (less customTopOffset) in placed.
Printing::TextItem alignedBox(const QString &name, const QString &text, const Printing::FontSpec &font,
                              StyleAlign align, QPointF customAt, double y, double pageWidth, double customTopOffset,
                              PlacedPosition &placed);

} // namespace PageCompose
