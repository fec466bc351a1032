#pragma once

#include <QHash>
#include <QImage>
#include <QRect>

class QPainter;

namespace lok {
class Document;
}

// The pieces of a document's pages the engine has painted: square tiles of a
// fixed size in device pixels, each covering a square of the document in
// twips, kept until the document changes under them.
class LokTileCache
{
public:
    // Tiles are this many device pixels square.
    static constexpr int TileSize = 256;

    // Drops every tile when the device pixel ratio differs from the tiles'.
    void setPixelRatio(qreal ratio);
    // Draws the tiles over dirty (in the view, where tiles of tileView pixels
    // start at origin), having document paint those not at hand; without a
    // document those are left white. False when some were not at hand.
    bool draw(QPainter &painter, const QRectF &dirty, const QPointF &origin, double tileView, int twips,
              lok::Document *document);
    // Drops the tiles over an area of the document (twips) with tiles of
    // twips square, for a document of size twips.
    void invalidate(const QRect &area, int twips, long documentWidth, long documentHeight);
    void clear() { m_tiles.clear(); }

private:
    QImage tile(lok::Document *document, int column, int row, int twips);

    QHash<quint64, QImage> m_tiles;
    qreal m_ratio = 0;
};
