#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

// Where the pages of a document (in twips) stand in the view that shows them
// (in pixels): at zoom 1.0 a page has its size on a 96 dpi screen; pages
// narrower than the view stand in its middle, wider ones move with the
// horizontal scroll, and all move up with the vertical scroll.
struct LokViewGeometry
{
    long documentWidth = 0;
    long documentHeight = 0;
    double zoom = 1.0;
    QSize view;
    QPoint scroll;

    double scale() const { return zoom / 15.0; }
    // Where the document's top left corner is in the view.
    QPointF origin() const;
    QRectF toView(const QRect &twips) const;
    QPoint toTwips(const QPointF &viewPosition) const;
    // How far the view scrolls each way: the pages' size less the view's.
    QSize scrollRange() const;
    // The twips a tile of tilePixels device pixels (at ratio) covers.
    int tileTwips(int tilePixels, qreal ratio) const;

    // The zoom kept within its smallest and largest step.
    static double clampZoom(double zoom);
    // The next step up (larger) or down from zoom; zoom past the last one.
    static double nextZoom(double zoom, bool larger);
};
