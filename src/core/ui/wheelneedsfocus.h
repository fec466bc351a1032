#pragma once

class QApplication;

// Makes combo boxes, spin boxes and date fields of every window take the mouse
// wheel only while they have the focus: a wheel turned over such a field that
// does not have it scrolls what holds the field instead of changing its value,
// and the wheel no longer gives them the focus.
void installWheelNeedsFocus(QApplication &app);
