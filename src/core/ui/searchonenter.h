#pragma once

#include <functional>

class QWidget;

// Makes Enter (Return or the keypad's Enter) in every input box under area
// (line boxes, lists, date boxes, number boxes) run search, as the window's
// search button does. The key goes no further: no default button of a dialog
// is pressed and the focus stays in the box. Boxes added to area later are
// not covered; an open list or calendar of a box keeps its own Enter.
void runSearchOnEnter(QWidget *area, std::function<void()> search);
