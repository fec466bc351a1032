#pragma once

#include "printing/linebreak.h"
#include "printing/printstyle.h"

#include <QList>
#include <QString>

// The end of the printed body: where the signature lines of the content stand
// and how the text is closed against lines added after signing.
namespace PageCompose {

// The body lines a page holds: the first page below its title band, later
// pages whole (at least one line), each less the signature rows of the foot.
struct LinesPerPage
{
    int firstPage = 0;
    int laterPage = 1;
};

// The line that closes the text: nothing may be written below it.
QString closingMark();

// Arranges the end of the body lines as they are laid from the first page on:
// - the signature lines of the content ("内容尾部", "末页尾部") stay together
//   on one page; when they do not fit on the page where the text ends, the last
//   two lines of text go with them to the next page, so that no page holds
//   signatures alone; with "末页尾部" they stand in the last rows of that page;
// - with closeWithMark, the first empty ruled line between the text and the
//   signatures (those of the content, or the foot rows of every page when
//   footSignatureRows > 0) holds closingMark().
// content is the line breaker's result: text, then its blank and signature lines.
void arrangeBodyEnd(QList<LineBreak::Line> &content, const LinesPerPage &capacity, SignaturePlace signatures,
                    int footSignatureRows, bool closeWithMark);

} // namespace PageCompose
