#pragma once

#include "printing/linebreak.h"
#include "printing/pagemodel.h"
#include "printing/printstyle.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// Composition of the printed transcript: the first page's title block (unit
// name, title, talk count, particulars snapped to the ruled lines), the body
// broken into ruled lines, page header, foot signature and page numbers. What
// it computes (positions, the rows of the first page) comes back in the result.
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

// A position the composition chose for an element, rounded to units; an
// element placed at its own left and top keeps those (nothing noted).
struct PlacedPosition
{
    std::optional<int> left;
    std::optional<int> top;
};

// Where the elements of the style went, as the style window shows them.
struct Placement
{
    PlacedPosition unitName, secondUnitName, title, talkCount, particulars, header, footSignature, pageNumbers;
    // The first page's rows below the title band, the particulars rows included.
    std::optional<int> firstPageRows;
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
    Placement placed;
    QStringList warnings;
};

// Height of a text element of the given size (the em of its font) and width of
// a text, both from the size alone: a Chinese character is one em wide, an
// ASCII character half an em.
double textHeight(double points);
double textWidth(const QString &text, double points);

// Composes with the snap values given (all 0 for custom placement).
Result composePages(const Input &input, const PrintStyleValues &style, const Snap &snap = {});
// Automatic placement: a dry run of the title block finds the snap values,
// then composePages runs with them.
Result composePagesAuto(const Input &input, const PrintStyleValues &style);
// composePagesAuto or composePages as the particulars' placement says.
Result compose(const Input &input, const PrintStyleValues &style);

} // namespace PageCompose
