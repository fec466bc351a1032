#include "documents/lokviewgeometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double ZoomSteps[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};

} // namespace

QPointF LokViewGeometry::origin() const
{
    const double contentWidth = documentWidth * scale();
    const double x = contentWidth < view.width() ? (view.width() - contentWidth) / 2.0 : -double(scroll.x());
    return QPointF(x, -double(scroll.y()));
}

QRectF LokViewGeometry::toView(const QRect &twips) const
{
    const QPointF o = origin();
    return QRectF(o.x() + twips.x() * scale(), o.y() + twips.y() * scale(), twips.width() * scale(),
                  twips.height() * scale());
}

QPoint LokViewGeometry::toTwips(const QPointF &viewPosition) const
{
    const QPointF o = origin();
    return QPoint(int(std::lround((viewPosition.x() - o.x()) / scale())),
                  int(std::lround((viewPosition.y() - o.y()) / scale())));
}

QSize LokViewGeometry::scrollRange() const
{
    const int contentWidth = int(std::ceil(documentWidth * scale()));
    const int contentHeight = int(std::ceil(documentHeight * scale()));
    return QSize(std::max(0, contentWidth - view.width()), std::max(0, contentHeight - view.height()));
}

int LokViewGeometry::tileTwips(int tilePixels, qreal ratio) const
{
    return std::max(1, int(std::lround(tilePixels / (scale() * ratio))));
}

double LokViewGeometry::clampZoom(double zoom)
{
    return std::clamp(zoom, ZoomSteps[0], ZoomSteps[std::size(ZoomSteps) - 1]);
}

double LokViewGeometry::nextZoom(double zoom, bool larger)
{
    if (larger) {
        for (const double step : ZoomSteps)
            if (step > zoom + 1e-6)
                return step;
    } else {
        for (auto it = std::rbegin(ZoomSteps); it != std::rend(ZoomSteps); ++it)
            if (*it < zoom - 1e-6)
                return *it;
    }
    return zoom;
}
