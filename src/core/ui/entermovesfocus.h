#pragma once

class QWidget;

// Makes Enter (Return or the keypad's Enter) in any control of form move the
// focus to the next control of the tab order, as Tab does, instead of pressing
// a default button. Controls added to form later are covered too; windows
// opened over form (message boxes, dialogs) keep their own Enter.
void installEnterMovesFocus(QWidget *form);
