#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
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

    // Handles events until the engine has worked through the input passed on
    // (it arrives there asynchronously); gives up after timeoutMs.
    void waitUntilSettled(int timeoutMs = 10000);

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
    double scale() const { return m_zoom / 15.0; }
    int tileTwips() const;
    QPointF origin() const;
    QRectF toView(const QRect &twips) const;
    QPoint toTwips(const QPointF &viewPos) const;
    QImage tile(int column, int row);
    void invalidate(const QByteArray &payload);
    void updateGeometryFromDocument();
    void updateScrollBars();
    void tellVisibleArea();
    void ensureCaretVisible();
    QRect preeditArea() const;
    QFont preeditFont() const;
    void passKey(int type, QKeyEvent *event);
    bool handleCommandKey(QKeyEvent *event);
    void postText(const QString &text);
    void postKey(int type, int character, int code);
    void postMouse(int type, int x, int y, int count, int buttons, int modifiers);
    void enqueue(bool answered, std::function<void()> post);
    void pump();
    void posted();
    void copy();
    void paste();

    lok::Document *m_document = nullptr;
    long m_documentWidth = 0;
    long m_documentHeight = 0;
    double m_zoom = 1.0;
    qreal m_tileRatio = 0;
    int m_tileSize = 0;
    QHash<quint64, QImage> m_tiles;
    QRect m_caret;
    bool m_caretShown = true;
    bool m_blinkOn = true;
    QTimer m_blink;
    QList<QRect> m_selection;
    QString m_preedit;
    int m_clickCount = 1;
    QElapsedTimer m_activity;
    QElapsedTimer m_lastPost;
    int m_postsUnanswered = 0;
    // Input not yet passed on; answered: the engine is expected to report
    // back after it (a key release is not).
    struct Pending
    {
        bool answered;
        std::function<void()> post;
    };
    QList<Pending> m_queue;
    QTimer m_pump;
    bool m_awaitingAnswer = false;
};
