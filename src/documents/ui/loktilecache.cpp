#include "documents/ui/loktilecache.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>

#include <QPainter>

#include <algorithm>

namespace {

// Tiles kept before the cache starts over.
constexpr int MaxTiles = 400;

quint64 tileKey(int column, int row)
{
    return (quint64(quint32(column)) << 32) | quint32(row);
}

} // namespace

void LokTileCache::setPixelRatio(qreal ratio)
{
    if (ratio != m_ratio) {
        m_tiles.clear();
        m_ratio = ratio;
    }
}

bool LokTileCache::draw(QPainter &painter, const QRectF &dirty, const QPointF &origin, double tileView, int twips,
                        lok::Document *document)
{
    bool complete = true;
    const int firstColumn = std::max(0, int((dirty.left() - origin.x()) / tileView));
    const int lastColumn = int((dirty.right() - origin.x()) / tileView);
    const int firstRow = std::max(0, int((dirty.top() - origin.y()) / tileView));
    const int lastRow = int((dirty.bottom() - origin.y()) / tileView);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const QRectF area(origin.x() + column * tileView, origin.y() + row * tileView, tileView, tileView);
            const QImage image = tile(document, column, row, twips);
            complete = complete && !image.isNull();
            if (image.isNull())
                painter.fillRect(area, Qt::white);
            else
                painter.drawImage(area, image);
        }
    }
    return complete;
}

QImage LokTileCache::tile(lok::Document *document, int column, int row, int twips)
{
    const quint64 key = tileKey(column, row);
    const auto found = m_tiles.constFind(key);
    if (found != m_tiles.constEnd())
        return found.value();
    if (!document)
        return QImage();
    if (m_tiles.size() >= MaxTiles)
        m_tiles.clear();
    // The engine paints BGRA, premultiplied: Qt's ARGB32 in memory on a
    // little-endian machine.
    QImage image(TileSize, TileSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    document->paintTile(image.bits(), TileSize, TileSize, column * twips, row * twips, twips, twips);
    image.setDevicePixelRatio(m_ratio);
    m_tiles.insert(key, image);
    return image;
}

void LokTileCache::invalidate(const QRect &area, int twips, long documentWidth, long documentHeight)
{
    const int firstColumn = std::max(0, area.left() / twips);
    const int firstRow = std::max(0, area.top() / twips);
    const long lastColumn = std::min<long>((long(area.x()) + area.width()) / twips, documentWidth / twips + 1);
    const long lastRow = std::min<long>((long(area.y()) + area.height()) / twips, documentHeight / twips + 1);
    for (long row = firstRow; row <= lastRow; ++row)
        for (long column = firstColumn; column <= lastColumn; ++column)
            m_tiles.remove(tileKey(int(column), int(row)));
}
