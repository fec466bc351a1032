#pragma once

#include "printing/pagemodel.h"

#include <QString>

// Small helpers shared by the parts of the page composition.
namespace pagecompose {

// Rounding of positions: halves away from zero.
int rounded(double value);
// A style value as a number (fallback when empty).
double num(const QString &value, double fallback = 0);
bool flag(const QString &value);
printing::FontSpec fontOf(const QString &family, const QString &size, bool bold);
// A computed position as the style keeps it.
QString writeBack(double value);

// Text box of a title element, header or foot signature aligned across the page
// width at top y, or placed at its left and top keys when the alignment is
// custom. The computed left and top are written back (the top less
// customTopOffset, the top of the band the box sits in).
printing::TextItem alignedBox(const QString &name, const QString &text, const printing::FontSpec &font,
                              const QString &align, QString &left, QString &top, double y, double pageWidth,
                              double customTopOffset = 0);

} // namespace pagecompose
