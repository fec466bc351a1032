#pragma once

#include "printing/pagemodel.h"

#include <QAbstractScrollArea>
#include <QRectF>

// The pages of a page model one below the other, painted on demand (only the
// pages in view), zoomed; 100 % is the paper at 96 dots per inch.
class PagePreview : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit PagePreview(QWidget *parent = nullptr);

    void setModel(const Printing::PageModel *model);
    int pageCount() const;
    // 1-based; the page at the top of the view.
    int currentPage() const;
    void goToPage(int page);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();

    // Marks a found text on a page (report units); an empty rect clears it.
    void setHighlight(int page, const QRectF &rect);

    // Where a page sits in the scrolled content, in widget pixels.
    QRect pageRect(int page) const;

Q_SIGNALS:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF paperPixels() const;
    void updateScrollBars();
    void notifyPage();

    const Printing::PageModel *m_model = nullptr;
    double m_zoom = 1.0;
    int m_lastPage = 0;
    int m_highlightPage = 0;
    QRectF m_highlight;
    static constexpr int kGap = 16;
};
