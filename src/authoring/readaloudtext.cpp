#include "authoring/readaloudtext.h"

#include <algorithm>
#include <cmath>

namespace ReadAloudText {

QString prepare(const QString &text)
{
    QString t = text;
    t.replace(u'.', u'。');
    return t;
}

QStringList fromLine(const QStringList &lines, const QString &caretLineText)
{
    const qsizetype at = lines.indexOf(caretLineText);
    return at < 0 ? QStringList() : lines.mid(at);
}

double engineRate(int rate)
{
    return std::clamp(rate, -10, 10) / 10.0;
}

int settingRate(double engineRate)
{
    return std::clamp(static_cast<int>(std::lround(engineRate * 10.0)), -10, 10);
}

} // namespace ReadAloudText
