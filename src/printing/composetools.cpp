#include "printing/composetools.h"

#include "printing/pagecompose.h"
#include "printing/printstyle.h"

#include <cmath>

namespace PageCompose {

using namespace Printing;

int rounded(double value)
{
    return int(std::lround(value));
}

double num(const QString &value, double fallback)
{
    return styleNumber(value, fallback);
}

bool flag(const QString &value)
{
    return value.trimmed() == u"1";
}

FontSpec fontOf(const QString &family, const QString &size, bool bold)
{
    return FontSpec{family.trimmed(), sizeNamePoints(size), bold};
}

QString writeBack(double value)
{
    return QString::number(rounded(value));
}

TextItem alignedBox(const QString &name, const QString &text, const FontSpec &font, const QString &align, QString &left,
                    QString &top, double y, double pageWidth, double customTopOffset)
{
    TextItem box{name, {}, text, font, Align::Left, true};
    const double height = textHeight(font.points);
    const double width = textWidth(text, font.points);
    const QString mode = align.trimmed();
    if (mode == u"自定义") {
        box.rect = QRectF(num(left), num(top) + customTopOffset, width + 2, height);
        return box;
    }
    box.rect = QRectF(0, y, pageWidth, height);
    if (mode == u"居左") {
        left = QStringLiteral("0");
    } else if (mode == u"居右") {
        box.align = Align::Right;
        left = writeBack(pageWidth - (width + 2));
    } else {
        box.align = Align::Center;
        left = QString::number(rounded(pageWidth / 2) - rounded(width / 2));
    }
    top = writeBack(y - customTopOffset);
    return box;
}

double boxTopForBaseline(double baseline, double points, double boxHeight)
{
    const double em = emOf(points);
    return baseline - kBaselineInEm * em + em / 2 - boxHeight / 2;
}

double baselineOf(const TextItem &box)
{
    const double em = emOf(box.font.points);
    return box.rect.center().y() - em / 2 + kBaselineInEm * em;
}

} // namespace PageCompose
