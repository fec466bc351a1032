#pragma once

#include "documents/lokviewgeometry.h"
#include "documents/ui/lokinputqueue.h"
#include "documents/ui/loktilecache.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QRect>
#include <QTimer>

#include <functional>

namespace lok {
class Document;
}

// The pages of an open document as the engine paints them, tile by tile, in a
// scrolling and zooming area; keys, mouse, input method and clipboard go on
// to the engine, and the caret and selection it reports are drawn on top.
class LokCanvas : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit LokCanvas(QWidget *parent = nullptr);

    // The document shown (not owned); nullptr shows none.
    void setDocument(lok::Document *document);
    // A callback of the engine, on the user-interface thread.
    void handleCallback(int type, const QByteArray &payload);

    // 1.0 shows a page at its size on a 96 dpi screen.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();

    // Runs one of the engine's commands (".uno:Bold") in order with the
    // input given before it; edits: it changes the document.
    void runCommand(const QByteArray &command, const QByteArray &arguments = {}, bool edits = true);

    // Runs job once the engine has worked through the input passed on before
    // (it arrives there asynchronously); input given later waits for it.
    void whenSettled(std::function<void()> job);
    // While the engine works on the document in another thread, the canvas
    // makes no call to it: input waits, the pages are painted from the tiles
    // at hand, and what needs the engine is done once it is free again.
    void setEngineBusy(bool busy);
    bool isEngineBusy() const { return m_engineBusy; }

    // The text being composed by the input method, drawn at the caret.
    QString preedit() const { return m_preedit; }
    // The caret in twips (empty when the engine has not shown one).
    QRect caret() const { return m_caret; }
    QList<QRect> selection() const { return m_selection; }
    // Where a point of the document (in twips) is in the viewport.
    QPoint viewPosition(const QPoint &twips) const;

Q_SIGNALS:
    // An input that may change the document was passed on.
    void edited();
    void engineBusyChanged(bool busy);
    // The engine reported the state of one of its commands at the caret.
    void commandStateChanged(const QString &command, const QString &value);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    LokViewGeometry geometry() const;
    double scale() const { return geometry().scale(); }
    QPointF origin() const { return geometry().origin(); }
    QRectF toView(const QRect &twips) const { return geometry().toView(twips); }
    QPoint toTwips(const QPointF &viewPos) const { return geometry().toTwips(viewPos); }
    int tileTwips() const;
    void invalidate(const QByteArray &payload);
    void updateGeometryFromDocument();
    void updateScrollBars();
    void tellVisibleArea();
    void ensureCaretVisible();
    QRect preeditArea() const;
    QFont preeditFont() const;
    bool handleCommandKey(QKeyEvent *event);
    void postMouse(int type, const QMouseEvent *event, int count, Qt::MouseButtons buttons);
    void copy();
    void paste();

    lok::Document *m_document = nullptr;
    long m_documentWidth = 0;
    long m_documentHeight = 0;
    double m_zoom = 1.0;
    LokTileCache m_tiles;
    QRect m_caret;
    bool m_caretShown = true;
    bool m_blinkOn = true;
    QTimer m_blink;
    QList<QRect> m_selection;
    QString m_preedit;
    int m_clickCount = 1;
    LokInputQueue m_input;
    bool m_engineBusy = false;
    // What waits for the engine to be free.
    bool m_geometryStale = false;
    bool m_visibleAreaStale = false;
    bool m_tilesMissing = false;
};
