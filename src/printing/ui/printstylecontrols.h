#pragma once

#include "printing/printstyle.h"

#include <QString>

#include <optional>

class QWidget;

// The editing controls of the print style window, one per style key, chosen by
// the key's value type: a check box (chk_ + key), a line edit taking digits or
// text (edt_ + key) or a list of the key's choices (cmb_ + key).

// Whether the window edits a key; the others are saved with their values in the style.
bool isEditedStyleKey(const PrintStyleKey &key);

QWidget *makeStyleControl(const PrintStyleKey &key);

// Shows a stored value in a control made by makeStyleControl().
void setStyleControlValue(QWidget *control, const QString &value);
// The value to store from a control; nothing when it is not a style control.
std::optional<QString> styleControlValue(const QWidget *control);
