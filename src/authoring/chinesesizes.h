#pragma once

#include <QString>
#include <QStringList>

// The Chinese type sizes offered by the editor and the points they stand for.
namespace ChineseSizes {

QStringList names(); // "小五" ... "初号"
// Points of a size name; any other text (such as the default "16") gives 16.
int points(const QString &name);

} // namespace ChineseSizes
