#pragma once

#include "printing/pagecompose.h"

// The title block of the first page: unit name lines, title, talk count and
// the particulars block, placed from the top down.
namespace PageCompose {

struct TitleBlockResult
{
    Printing::Page page; // the block's boxes and lines
    double bottom = 0;   // the bottom of its content
    int particularsRows = 1;
    Placement placed; // unit name lines, title, talk count and particulars
    QStringList warnings;
};

// dryRows: the number of particulars rows of the dry run (for the spread of
// the snap difference).
TitleBlockResult buildTitleBlock(const Input &input, const PrintStyleValues &style, const Snap &snap, int dryRows);

} // namespace PageCompose
