#pragma once

#include "printing/linebreak.h"
#include "printing/pagemodel.h"
#include "printing/printstyle.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Composition of the printed transcript: the first page's title block (unit
// name, title, talk count, particulars snapped to the ruled lines), the body
// broken into ruled lines, page header, foot signature and page numbers. The
// computed positions are written back into the style.
namespace PageCompose {

struct Input
{
    QHash<QString, QString> variables; // report variables by lower-case name
    QString talkCount;                 // the talk count as typed ("3")
    QStringList paragraphs;            // the body
    QStringList particulars;           // the particulars list (values as stored)
    QStringList signatureLines;        // the signature file's lines
    QString programFolder;             // background pictures and the error log
    // The blank form: empty value boxes and count, blank numbers, blankPages
    // pages of blank body lines.
    bool blankForm = false;
    int blankPages = 1;
};

// The snap values found by the automatic placement.
struct Snap
{
    int delta = 0;         // ruled line minus title band height
    int ruledLine = 0;     // the ruled line the particulars end on
    int nextRuledLine = 0; // the ruled line after it (0 when there is none)
    int rows = 1;          // particulars rows of the dry run: delta is spread over them
};

struct Result
{
    bool ok = false;
    QString error;
    Printing::PageModel model;
    LineBreak::Result lines;
    int particularsRows = 1;
    int firstPageLines = 0;
    double titleBandHeight = 0;
    QStringList warnings;
};

// Height of a text element of the given size (the em of its font) and width of
// a text, both from the size alone: a Chinese character is one em wide, an
// ASCII character half an em.
double textHeight(double points);
double textWidth(const QString &text, double points);

// Composes with the snap values given (all 0 for custom placement).
Result composePages(const Input &input, PrintStyle &style, const Snap &snap = {});
// Automatic placement: a dry run of the title block finds the snap values,
// then composePages runs with them.
Result composePagesAuto(const Input &input, PrintStyle &style);
// composePagesAuto or composePages as gdnr_align says.
Result compose(const Input &input, PrintStyle &style);

} // namespace PageCompose
