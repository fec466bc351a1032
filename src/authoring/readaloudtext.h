#pragma once

#include <QString>
#include <QStringList>

// What the read-aloud commands of the editor speak.
namespace ReadAloudText {

// Every "." becomes "。" so that the engine pauses as after a Chinese full stop.
QString prepare(const QString &text);
// The lines from the first one whose text equals the caret's line to the end.
QStringList fromLine(const QStringList &lines, const QString &caretLineText);
// Rates are kept on the scale -10..10 of the speech settings; the engine wants -1..1.
double engineRate(int rate);
int settingRate(double engineRate);

} // namespace ReadAloudText
