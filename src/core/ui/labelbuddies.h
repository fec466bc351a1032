#pragma once

class QApplication;
class QLayout;

// Gives every input box its caption as the program's windows lay them out:
// a label placed right before a box (the next cell of its grid row, the next
// item of its row or column, the label of its form row) becomes the box's
// buddy, and the caption without its aligning blanks and colon ("姓    名:" is
// "姓名") its accessible name, so that Alt with the label's mnemonic, a screen
// reader and the window tests find the box by its caption. A box that follows
// a check box ("问话日期(起)：", "至") is named by the check box's text. Boxes
// that already have an accessible name and labels that are another box's
// buddy are left as they are.
void pairLabelsWithBoxes(QLayout *layout);
// Does that for the layout of every widget of the program before it is first
// shown.
void installLabelBuddies(QApplication &app);
