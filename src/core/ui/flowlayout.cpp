#include "core/ui/flowlayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent) : QLayout(parent) {}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    invalidate();
    return m_items.takeAt(index);
}

int FlowLayout::gap() const
{
    if (spacing() >= 0)
        return spacing();
    const QWidget *w = parentWidget();
    return w ? w->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, w) : 4;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        width += s.width() + (shown++ ? gap() : 0);
        height = std::max(height, s.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QMargins m = contentsMargins();
    QList<const QLayoutItem *> shown;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            shown << item;

    int y = area.top();
    qsizetype i = 0;
    while (i < shown.size()) {
        // One row: as many items as fit (at least one).
        qsizetype end = i;
        int width = 0, height = 0;
        while (end < shown.size()) {
            const QSize s = shown[end]->sizeHint();
            const int needed = width + (end > i ? gap() : 0) + s.width();
            if (end > i && needed > area.width())
                break;
            width = needed;
            height = std::max(height, s.height());
            ++end;
        }
        if (apply) {
            int x = area.left();
            for (qsizetype k = i; k < end; ++k) {
                QLayoutItem *item = const_cast<QLayoutItem *>(shown[k]);
                QSize s = item->sizeHint().boundedTo(QSize(area.width(), height));
                if (m_lastRight && k + 1 == shown.size())
                    x = std::max(x, area.right() + 1 - s.width());
                item->setGeometry(QRect(QPoint(x, y + (height - s.height()) / 2), s));
                x += s.width() + gap();
            }
        }
        y += height + (end < shown.size() ? gap() : 0);
        i = end;
    }
    return y - rect.top() + m.bottom();
}
