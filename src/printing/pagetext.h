#pragma once

#include "printing/pagemodel.h"

#include <QList>
#include <QString>

// The text of a printed page as a reader of the page (or a text extraction of
// its PDF) finds it, so that a page read back from a PDF can be compared with
// the page as it was composed.
//
// The rule, the same for a composed page and for a PDF page:
//  1. The glyphs are the characters drawn on the page: those of every text box
//     (but the check-code box, see checkCodeItemName()) and of every body
//     line. Control characters and blanks (QChar::isSpace(): the space, the
//     ideographic space U+3000, tabs) are not glyphs: they draw nothing.
//     A character outside the BMP (𠮷) is one glyph.
//  2. Each glyph has a left edge (x), a height on the page (y, downwards)
//     and an em. In a composed page: x is the left edge of the character's
//     cells as the painting routine places them (alignment, justification
//     and indent included); y is the middle of the ideographic em box, 0.38
//     em above the baseline the painting routine draws on (for a text box
//     that is the middle of the box; for a body line the row's bottom less
//     3 units less the descent of the font's first typeface is the
//     baseline); the em is the font size in report units. In a PDF page: x
//     is the left edge of the glyph's box, y its vertical middle, the em its
//     height, all in the same units.
//  3. Rows: the glyphs sorted by y (then x) are walked in that order; a glyph
//     starts a new row when its y lies more than half the smaller em of it
//     and the glyph before it below that glyph. Rows run top to bottom.
//  4. Within a row the glyphs run left to right by x (glyphs at the same x
//     keep the order of step 3).
//  5. The page's text is the rows' characters, each row ended by "\n". A
//     page without glyphs has the empty text.
//  6. In a PDF page the check-code box is found by its caption: the last
//     "校验码" followed by a printed code (CheckCode::printed()) in the text
//     of rule 5, with or without a colon after "校验码". The caption is taken
//     out, and the row it leaves without characters with it.
// Two texts compared for a check are compared as CheckCode::coveredText()
// gives them (without blanks and line breaks), as the check code covers them.
namespace PageText {

// The name of the text box that holds the page's check code; that box is
// left out of the page's text (it cannot cover itself).
QString checkCodeItemName();

// The caption of that box for a code: "校验码 XXXX-XXXX-XXXX".
QString checkCodeCaption(const QString &code);

// A glyph as rule 2 places it (units: any, the same for x, y and em).
struct Glyph
{
    char32_t c = 0;
    double x = 0;
    double y = 0;
    double em = 0;
};

// The text that rules 3-5 make of glyphs (blanks and control characters
// among them are dropped).
QString textOfGlyphs(QList<Glyph> glyphs);

// Rule 6: text without the check-code caption; code (given) receives the
// code of the caption (CheckCode::fromTyped()), empty when there is none.
QString withoutCheckCode(const QString &text, QString *code = nullptr);

// The glyphs of a composed page (rules 1 and 2), in report units.
QList<Glyph> glyphsOf(const Printing::Page &page);

// The text of a composed page: what the check code of the page covers and
// what the text extraction of its PDF page gives back.
QString pageText(const Printing::Page &page);

} // namespace PageText
