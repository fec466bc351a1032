#pragma once

#include <QString>

class QApplication;

// Process-wide set-up of the windowed program: title, Chinese translations of
// Qt's own texts, the faces Chinese is drawn in, the Chinese locale and date
// formats, the message boxes, the mouse wheel of value fields.
void setUpApplication(QApplication &app);
