#pragma once

#include "printing/pagecompose.h"
#include "printing/printstyle.h"

#include <QList>
#include <QString>

// Saving and restoring the print style, as the style window does it.

// Printable width of A4 for the margins in cm: R(793.7013) - R(left x 37.7953)
// - R(right x 37.7953), R rounding halves away from zero.
int pageWidthForMargins(double leftCm, double rightCm);

// The first margin (order left, right, top, bottom) that is empty, zero or not
// a number: its index (0..3) and message; -1 when all are good.
int marginFault(const QString &left, const QString &right, const QString &top, const QString &bottom, QString *message);

// Keys whose empty value is saved as "0" (positions and spacings).
bool isPositionKey(const PrintStyleKey &key);

// Writes the style to the files of the chosen scope: print_ys to sys/dwsz.ini,
// every key to the main file (section by section, texts trimmed, pagewidth
// derived, pageheight 854) and the particulars list, each item as it was read
// but for its status letter, which follows its tick. Updates style (suffix, gdnr_top 85 rule). Answers false with
// the reason when a file could not be written.
bool savePrintStyle(const QString &programFolder, PrintStyle &style, bool perKind, const QList<ParticularsItem> &items,
                    const QList<bool> &shown, QString *error);

// The style as the style window shows it after a preview: the positions the
// composition chose for the elements it placed (rounded units) in their keys,
// and the first page's rows in gdnr_blsy_hs.
PrintStyle styleAsPlaced(PrintStyle style, const PageCompose::Placement &placed);

// Reads the factory copy sys/dysz_mr.ini into style (the 85 rule applied) and
// the factory particulars list; false when the factory file is missing.
bool restoreFactoryStyle(const QString &programFolder, PrintStyle &style, QStringList *particulars);
