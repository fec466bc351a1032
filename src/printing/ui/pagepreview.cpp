#include "printing/ui/pagepreview.h"

#include "printing/pagepainter.h"
#include "printing/previewlogic.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

PagePreview::PagePreview(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("frxPreview1"));
    viewport()->setAutoFillBackground(true);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
    viewport()->setPalette(p);
    verticalScrollBar()->setSingleStep(40);
}

void PagePreview::setModel(const Printing::PageModel *model)
{
    m_model = model;
    m_highlight = QRectF();
    updateScrollBars();
    viewport()->update();
    notifyPage();
}

int PagePreview::pageCount() const
{
    return m_model ? static_cast<int>(m_model->pages.size()) : 0;
}

QSizeF PagePreview::paperPixels() const
{
    const QSizeF mm = m_model ? m_model->paperMm : QSizeF(210, 297);
    return Preview::paperUnits(mm) * m_zoom;
}

QRect PagePreview::pageRect(int page) const
{
    const QSizeF size = paperPixels();
    const int step = static_cast<int>(std::ceil(size.height())) + kGap;
    const int x =
        std::max(kGap, (viewport()->width() - static_cast<int>(size.width())) / 2) - horizontalScrollBar()->value();
    const int y = kGap + (page - 1) * step - verticalScrollBar()->value();
    return QRect(x, y, static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

int PagePreview::currentPage() const
{
    if (pageCount() == 0)
        return 0;
    const int step = static_cast<int>(std::ceil(paperPixels().height())) + kGap;
    // The page that holds the upper third of the view.
    const int probe = verticalScrollBar()->value() + viewport()->height() / 3;
    return std::clamp(probe / std::max(1, step) + 1, 1, pageCount());
}

void PagePreview::goToPage(int page)
{
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 1, pageCount());
    const int step = static_cast<int>(std::ceil(paperPixels().height())) + kGap;
    verticalScrollBar()->setValue((page - 1) * step);
    viewport()->update();
    notifyPage();
}

void PagePreview::setZoom(double zoom)
{
    const int page = currentPage();
    m_zoom = Preview::clampZoom(zoom);
    updateScrollBars();
    if (page > 0)
        goToPage(page);
    viewport()->update();
}

void PagePreview::fitWidth()
{
    const QSizeF paper = Preview::paperUnits(m_model ? m_model->paperMm : QSizeF(210, 297));
    setZoom(Preview::fitWidthZoom(viewport()->width() - 2 * kGap, paper));
}

void PagePreview::fitPage()
{
    const QSizeF paper = Preview::paperUnits(m_model ? m_model->paperMm : QSizeF(210, 297));
    setZoom(Preview::fitPageZoom(QSizeF(viewport()->width() - 2 * kGap, viewport()->height() - 2 * kGap), paper));
}

void PagePreview::setHighlight(int page, const QRectF &rect)
{
    m_highlightPage = page;
    m_highlight = rect;
    viewport()->update();
}

void PagePreview::updateScrollBars()
{
    const QSizeF size = paperPixels();
    const int pages = pageCount();
    const int contentHeight = kGap + pages * (static_cast<int>(std::ceil(size.height())) + kGap);
    const int contentWidth = static_cast<int>(std::ceil(size.width())) + 2 * kGap;
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void PagePreview::notifyPage()
{
    const int page = currentPage();
    if (page != m_lastPage) {
        m_lastPage = page;
        Q_EMIT currentPageChanged(page);
    }
}

void PagePreview::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    if (!m_model)
        return;
    const QRect visible = event->rect();
    for (int page = 1; page <= pageCount(); ++page) {
        const QRect r = pageRect(page);
        if (r.bottom() < visible.top())
            continue;
        if (r.top() > visible.bottom())
            break;
        painter.save();
        painter.fillRect(r.translated(3, 3), QColor(0x50, 0x50, 0x50));
        painter.fillRect(r, Qt::white);
        painter.setClipRect(r);
        painter.translate(r.topLeft());
        painter.scale(m_zoom, m_zoom);
        Printing::paintPage(painter, *m_model, page - 1);
        if (page == m_highlightPage && !m_highlight.isEmpty()) {
            const QPointF origin(m_model->marginsMm.left() * 96 / 25.4, m_model->marginsMm.top() * 96 / 25.4);
            painter.fillRect(m_highlight.translated(origin), QColor(255, 230, 0, 110));
        }
        painter.restore();
    }
}

void PagePreview::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PagePreview::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    viewport()->update();
    notifyPage();
}
