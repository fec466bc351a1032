#include "documents/ui/lokcanvas.h"

#include "documents/lokevents.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>
#include <LibreOfficeKit/LibreOfficeKitEnums.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Tiles are this many device pixels square.
constexpr int TileSize = 256;
// Tiles kept before the cache starts over.
constexpr int MaxTiles = 400;
constexpr double ZoomSteps[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};
const QColor DeskColor(0x8a, 0x8a, 0x8a);
const QColor SelectionColor(0x33, 0x99, 0xff, 0x60);

quint64 tileKey(int column, int row)
{
    return (quint64(quint32(column)) << 32) | quint32(row);
}

// Text the engine allocated, as a byte array, freed.
QByteArray takeText(char *text)
{
    QByteArray result(text ? text : "");
    std::free(text);
    return result;
}

} // namespace

LokCanvas::LokCanvas(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("lokCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setFocusProxy(this);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    m_blink.setInterval(QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() / 2 : 500);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        viewport()->update(toView(m_caret).toAlignedRect().adjusted(-2, -2, 2, 2));
    });
    m_activity.start();
    m_lastPost.start();
    m_pump.setSingleShot(true);
    connect(&m_pump, &QTimer::timeout, this, &LokCanvas::pump);
}

void LokCanvas::setDocument(lok::Document *document)
{
    m_document = document;
    m_caret = QRect();
    m_selection.clear();
    m_preedit.clear();
    m_queue.clear();
    m_awaitingAnswer = false;
    m_postsUnanswered = 0;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    updateGeometryFromDocument();
}

void LokCanvas::updateGeometryFromDocument()
{
    m_tiles.clear();
    m_documentWidth = m_documentHeight = 0;
    if (m_document) {
        m_document->getDocumentSize(&m_documentWidth, &m_documentHeight);
        const int twips = tileTwips();
        m_document->setClientZoom(TileSize, TileSize, twips, twips);
    }
    updateScrollBars();
    viewport()->update();
}

int LokCanvas::tileTwips() const
{
    const qreal ratio = viewport()->devicePixelRatioF();
    return std::max(1, int(std::lround(TileSize / (scale() * ratio))));
}

void LokCanvas::setZoom(double zoom)
{
    zoom = std::clamp(zoom, ZoomSteps[0], ZoomSteps[std::size(ZoomSteps) - 1]);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    // Keep the point at the middle of the view where it is.
    const QPoint middle = toTwips(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    m_zoom = zoom;
    updateGeometryFromDocument();
    horizontalScrollBar()->setValue(int(middle.x() * scale() - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(int(middle.y() * scale() - viewport()->height() / 2.0));
    tellVisibleArea();
}

void LokCanvas::zoomIn()
{
    for (const double step : ZoomSteps) {
        if (step > m_zoom + 1e-6) {
            setZoom(step);
            return;
        }
    }
}

void LokCanvas::zoomOut()
{
    for (auto it = std::rbegin(ZoomSteps); it != std::rend(ZoomSteps); ++it) {
        if (*it < m_zoom - 1e-6) {
            setZoom(*it);
            return;
        }
    }
}

QPointF LokCanvas::origin() const
{
    const double contentWidth = m_documentWidth * scale();
    const double x = contentWidth < viewport()->width() ? (viewport()->width() - contentWidth) / 2.0
                                                        : -double(horizontalScrollBar()->value());
    return QPointF(x, -double(verticalScrollBar()->value()));
}

QPoint LokCanvas::viewPosition(const QPoint &twips) const
{
    return toView(QRect(twips, QSize(0, 0))).topLeft().toPoint();
}

QRectF LokCanvas::toView(const QRect &twips) const
{
    const QPointF o = origin();
    return QRectF(o.x() + twips.x() * scale(), o.y() + twips.y() * scale(), twips.width() * scale(),
                  twips.height() * scale());
}

QPoint LokCanvas::toTwips(const QPointF &viewPos) const
{
    const QPointF o = origin();
    return QPoint(int(std::lround((viewPos.x() - o.x()) / scale())), int(std::lround((viewPos.y() - o.y()) / scale())));
}

void LokCanvas::updateScrollBars()
{
    const int contentWidth = int(std::ceil(m_documentWidth * scale()));
    const int contentHeight = int(std::ceil(m_documentHeight * scale()));
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void LokCanvas::tellVisibleArea()
{
    if (!m_document)
        return;
    const QPoint topLeft = toTwips(QPointF(0, 0));
    const QPoint bottomRight = toTwips(QPointF(viewport()->width(), viewport()->height()));
    m_document->setClientVisibleArea(std::max(0, topLeft.x()), std::max(0, topLeft.y()),
                                     bottomRight.x() - std::max(0, topLeft.x()),
                                     bottomRight.y() - std::max(0, topLeft.y()));
}

QImage LokCanvas::tile(int column, int row)
{
    const qreal ratio = viewport()->devicePixelRatioF();
    if (ratio != m_tileRatio) {
        m_tiles.clear();
        m_tileRatio = ratio;
    }
    const quint64 key = tileKey(column, row);
    const auto found = m_tiles.constFind(key);
    if (found != m_tiles.constEnd())
        return found.value();
    if (m_tiles.size() >= MaxTiles)
        m_tiles.clear();
    const int twips = tileTwips();
    // The engine paints BGRA, premultiplied: Qt's ARGB32 in memory on a
    // little-endian machine.
    QImage image(TileSize, TileSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    m_document->paintTile(image.bits(), TileSize, TileSize, column * twips, row * twips, twips, twips);
    image.setDevicePixelRatio(ratio);
    m_tiles.insert(key, image);
    return image;
}

void LokCanvas::invalidate(const QByteArray &payload)
{
    if (LokEvents::isWholeDocument(payload)) {
        m_tiles.clear();
        viewport()->update();
        return;
    }
    const int twips = tileTwips();
    for (const QRect &area : LokEvents::rectangles(payload)) {
        const int firstColumn = std::max(0, area.left() / twips);
        const int firstRow = std::max(0, area.top() / twips);
        const long lastColumn = std::min<long>((long(area.x()) + area.width()) / twips, m_documentWidth / twips + 1);
        const long lastRow = std::min<long>((long(area.y()) + area.height()) / twips, m_documentHeight / twips + 1);
        for (long row = firstRow; row <= lastRow; ++row)
            for (long column = firstColumn; column <= lastColumn; ++column)
                m_tiles.remove(tileKey(int(column), int(row)));
        viewport()->update(toView(area).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

void LokCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), DeskColor);
    if (!m_document)
        return;
    const QRectF page = toView(QRect(0, 0, int(m_documentWidth), int(m_documentHeight)));
    painter.setClipRect(page.intersected(QRectF(event->rect())));
    const int twips = tileTwips();
    const double tileView = twips * scale();
    const QPointF o = origin();
    const QRectF dirty = QRectF(event->rect()).intersected(page);
    if (!dirty.isEmpty()) {
        const int firstColumn = std::max(0, int((dirty.left() - o.x()) / tileView));
        const int lastColumn = int((dirty.right() - o.x()) / tileView);
        const int firstRow = std::max(0, int((dirty.top() - o.y()) / tileView));
        const int lastRow = int((dirty.bottom() - o.y()) / tileView);
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column)
                painter.drawImage(QRectF(o.x() + column * tileView, o.y() + row * tileView, tileView, tileView),
                                  tile(column, row));
    }
    for (const QRect &area : std::as_const(m_selection))
        painter.fillRect(toView(area), SelectionColor);
    if (!m_preedit.isEmpty()) {
        const QRect area = preeditArea();
        painter.setClipping(false);
        painter.fillRect(area, Qt::white);
        painter.setFont(preeditFont());
        painter.setPen(Qt::black);
        painter.drawText(area.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_preedit);
        return;
    }
    if (m_caretShown && m_blinkOn && hasFocus() && !m_caret.isNull()) {
        QRectF caret = toView(m_caret);
        caret.setWidth(std::max<qreal>(caret.width(), 1.5));
        painter.fillRect(caret, Qt::black);
    }
}

void LokCanvas::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    tellVisibleArea();
}

void LokCanvas::scrollContentsBy(int, int)
{
    viewport()->update();
    tellVisibleArea();
}

void LokCanvas::ensureCaretVisible()
{
    if (m_caret.isNull())
        return;
    const QRectF caret = toView(m_caret);
    const int margin = 20;
    QScrollBar *vertical = verticalScrollBar();
    if (caret.top() < 0)
        vertical->setValue(vertical->value() + int(caret.top()) - margin);
    else if (caret.bottom() > viewport()->height())
        vertical->setValue(vertical->value() + int(caret.bottom() - viewport()->height()) + margin);
    QScrollBar *horizontal = horizontalScrollBar();
    if (horizontal->maximum() > 0) {
        if (caret.left() < 0)
            horizontal->setValue(horizontal->value() + int(caret.left()) - margin);
        else if (caret.right() > viewport()->width())
            horizontal->setValue(horizontal->value() + int(caret.right() - viewport()->width()) + margin);
    }
}

void LokCanvas::handleCallback(int type, const QByteArray &payload)
{
    m_activity.restart();
    m_postsUnanswered = 0;
    if (!m_queue.isEmpty() && !m_pump.isActive())
        m_pump.start(5);
    switch (type) {
    case LOK_CALLBACK_INVALIDATE_TILES:
        invalidate(payload);
        break;
    case LOK_CALLBACK_INVALIDATE_VISIBLE_CURSOR: {
        const QList<QRect> rects = LokEvents::rectangles(payload);
        const QRect old = m_caret;
        m_caret = rects.isEmpty() ? QRect() : rects.first();
        m_blinkOn = true;
        viewport()->update(toView(old).toAlignedRect().adjusted(-2, -2, 2, 2));
        viewport()->update(toView(m_caret).toAlignedRect().adjusted(-2, -2, 2, 2));
        ensureCaretVisible();
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
        break;
    }
    case LOK_CALLBACK_CURSOR_VISIBLE:
        m_caretShown = payload.trimmed() != "false";
        viewport()->update();
        break;
    case LOK_CALLBACK_TEXT_SELECTION:
        m_selection = LokEvents::rectangles(payload);
        viewport()->update();
        break;
    case LOK_CALLBACK_DOCUMENT_SIZE_CHANGED:
        updateGeometryFromDocument();
        break;
    default:
        break;
    }
}

void LokCanvas::postKey(int type, int character, int code)
{
    enqueue(type == LOK_KEYEVENT_KEYINPUT,
            [this, type, character, code] { m_document->postKeyEvent(type, character, code); });
}

void LokCanvas::postMouse(int type, int x, int y, int count, int buttons, int modifiers)
{
    enqueue(type != LOK_MOUSEEVENT_MOUSEMOVE || m_queue.isEmpty(), [this, type, x, y, count, buttons, modifiers] {
        m_document->postMouseEvent(type, x, y, count, buttons, modifiers);
    });
}

void LokCanvas::enqueue(bool answered, std::function<void()> post)
{
    m_queue.append({answered, std::move(post)});
    pump();
}

// The engine mixes up input that reaches it in one burst (characters held
// back to be inserted together overtake cursor keys, keys get lost), so input
// goes on one at a time: the next once the engine has answered the previous
// or after a short while.
void LokCanvas::pump()
{
    while (!m_queue.isEmpty() && m_document) {
        const bool answered = m_postsUnanswered == 0 && m_lastPost.elapsed() >= 5;
        if (m_awaitingAnswer && !answered && m_lastPost.elapsed() < 150) {
            m_pump.start(10);
            return;
        }
        const Pending next = m_queue.takeFirst();
        next.post();
        m_awaitingAnswer = next.answered;
        posted();
        if (!next.answered)
            m_postsUnanswered = 0;
    }
    if (!m_document)
        m_queue.clear();
}

void LokCanvas::posted()
{
    m_activity.restart();
    m_lastPost.restart();
    ++m_postsUnanswered;
}

void LokCanvas::waitUntilSettled(int timeoutMs)
{
    QElapsedTimer total;
    total.start();
    QEventLoop loop;
    // Quiet means: the engine answered all input and said nothing for a while,
    // or it said nothing for much longer (input that changes nothing on the
    // screen gets no answer), and the last input a little while ago.
    while (total.elapsed() < timeoutMs) {
        const qint64 quiet = m_activity.elapsed();
        if (m_queue.isEmpty() && m_lastPost.elapsed() >= 300 &&
            ((m_postsUnanswered == 0 && quiet >= 150) || quiet >= 1000))
            return;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void LokCanvas::postText(const QString &text)
{
    bool basicPlane = true;
    for (const QChar c : text)
        basicPlane = basicPlane && !c.isSurrogate();
    if (basicPlane) {
        // As key presses: they queue up behind the keys typed before.
        for (const QChar c : text) {
            postKey(LOK_KEYEVENT_KEYINPUT, c.unicode(), 0);
            postKey(LOK_KEYEVENT_KEYUP, c.unicode(), 0);
        }
    } else {
        // Characters outside the basic plane have no key code: as composed text.
        const QByteArray utf8 = text.toUtf8();
        enqueue(true, [this, utf8] {
            m_document->postWindowExtTextInputEvent(0, LOK_EXT_TEXTINPUT, utf8.constData());
            m_document->postWindowExtTextInputEvent(0, LOK_EXT_TEXTINPUT_END, "");
        });
    }
}

bool LokCanvas::event(QEvent *event)
{
    // Tab and Shift+Tab type into the document; Ctrl+Tab moves the focus on.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & Qt::ControlModifier)) {
            if (event->type() == QEvent::KeyPress)
                keyPressEvent(key);
            event->accept();
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride && m_document) {
            // Keys the document handles are not window shortcuts.
            const bool text = !key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (text || LokEvents::keyCode(key->key(), key->modifiers()) != 0) {
                event->accept();
                return true;
            }
        }
    }
    return QAbstractScrollArea::event(event);
}

bool LokCanvas::handleCommandKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    const int key = event->key();
    if ((ctrl || ctrlShift) && (key == Qt::Key_Plus || key == Qt::Key_Equal)) {
        zoomIn();
        return true;
    }
    if (ctrl && key == Qt::Key_Minus) {
        zoomOut();
        return true;
    }
    if (ctrl && key == Qt::Key_0) {
        setZoom(1.0);
        return true;
    }
    if (!m_document)
        return false;
    // Undo, redo and select-all go through the engine's key handling, in
    // order with the keys typed before them.
    const bool undo = ctrl && key == Qt::Key_Z;
    const bool redo = (ctrl && key == Qt::Key_Y) || (ctrlShift && key == Qt::Key_Z);
    if (undo || redo || (ctrl && key == Qt::Key_A)) {
        const int code = undo   ? LokEvents::keyCode(Qt::Key_Z, Qt::ControlModifier)
                         : redo ? LokEvents::keyCode(Qt::Key_Y, Qt::ControlModifier)
                                : LokEvents::keyCode(Qt::Key_A, Qt::ControlModifier);
        postKey(LOK_KEYEVENT_KEYINPUT, 0, code);
        postKey(LOK_KEYEVENT_KEYUP, 0, code);
        if (undo || redo)
            Q_EMIT edited();
        return true;
    }
    if ((ctrl && key == Qt::Key_C) || (ctrl && key == Qt::Key_Insert)) {
        copy();
        return true;
    }
    if ((ctrl && key == Qt::Key_X) || (mods == Qt::ShiftModifier && key == Qt::Key_Delete)) {
        copy();
        postKey(LOK_KEYEVENT_KEYINPUT, 0, LokEvents::KeyDelete);
        postKey(LOK_KEYEVENT_KEYUP, 0, LokEvents::KeyDelete);
        Q_EMIT edited();
        return true;
    }
    if ((ctrl && key == Qt::Key_V) || (mods == Qt::ShiftModifier && key == Qt::Key_Insert)) {
        paste();
        return true;
    }
    return false;
}

void LokCanvas::keyPressEvent(QKeyEvent *event)
{
    if (handleCommandKey(event))
        return;
    if (!m_document) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    const int code = LokEvents::keyCode(event->key(), event->modifiers());
    // A character outside the basic plane, or several characters in one
    // event, go in as text.
    if (code == 0 && text.size() > 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        postText(text);
        Q_EMIT edited();
        return;
    }
    const int character = LokEvents::charCode(text, event->modifiers());
    if (code == 0 && character == 0) {
        event->ignore();
        return;
    }
    postKey(LOK_KEYEVENT_KEYINPUT, character, code);
    const int bare = code & 0xfff;
    const bool editing = character != 0 || bare == LokEvents::KeyBackspace || bare == LokEvents::KeyDelete ||
                         bare == LokEvents::KeyReturn || bare == LokEvents::KeyTab ||
                         ((code & LokEvents::ModCtrl) && bare >= LokEvents::KeyA && bare < LokEvents::KeyA + 26);
    if (editing)
        Q_EMIT edited();
}

void LokCanvas::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_document || event->isAutoRepeat()) {
        QAbstractScrollArea::keyReleaseEvent(event);
        return;
    }
    const int code = LokEvents::keyCode(event->key(), event->modifiers());
    const int character = LokEvents::charCode(event->text(), event->modifiers());
    if (code == 0 && character == 0)
        return;
    postKey(LOK_KEYEVENT_KEYUP, character, code);
}

void LokCanvas::inputMethodEvent(QInputMethodEvent *event)
{
    if (!m_document) {
        event->ignore();
        return;
    }
    // The text being composed is drawn here at the caret; only the committed
    // text goes to the engine, in order with the keys typed before it.
    const QString commit = event->commitString();
    const QString preedit = event->preeditString();
    if (preedit != m_preedit) {
        viewport()->update(preeditArea().adjusted(-2, -2, 2, 2));
        m_preedit = preedit;
        viewport()->update(preeditArea().adjusted(-2, -2, 2, 2));
    }
    if (!commit.isEmpty()) {
        postText(commit);
        Q_EMIT edited();
    }
    event->accept();
}

QRect LokCanvas::preeditArea() const
{
    if (m_preedit.isEmpty())
        return QRect();
    const QRectF caret = toView(m_caret);
    const QFontMetrics metrics(preeditFont());
    return QRect(int(caret.left()), int(caret.top()), metrics.horizontalAdvance(m_preedit) + 4,
                 std::max(int(caret.height()), metrics.height()));
}

QFont LokCanvas::preeditFont() const
{
    QFont font = this->font();
    font.setPixelSize(std::max(8, int(std::lround(toView(m_caret).height() * 0.8))));
    font.setUnderline(true);
    return font;
}

QVariant LokCanvas::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return m_document != nullptr;
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
        return (m_preedit.isEmpty() ? toView(m_caret).toAlignedRect() : preeditArea()).translated(viewport()->pos());
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
        return QString();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return 0;
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void LokCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (!m_document)
        return;
    const QPoint at = toTwips(event->position());
    m_clickCount = 1;
    postMouse(LOK_MOUSEEVENT_MOUSEBUTTONDOWN, at.x(), at.y(), 1, LokEvents::buttonBits(event->button()),
              LokEvents::modifierBits(event->modifiers()));
}

void LokCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_document)
        return;
    const QPoint at = toTwips(event->position());
    m_clickCount = 2;
    postMouse(LOK_MOUSEEVENT_MOUSEBUTTONDOWN, at.x(), at.y(), 2, LokEvents::buttonBits(event->button()),
              LokEvents::modifierBits(event->modifiers()));
}

void LokCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_document || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = toTwips(event->position());
    postMouse(LOK_MOUSEEVENT_MOUSEMOVE, at.x(), at.y(), 1, LokEvents::buttonBits(event->buttons()),
              LokEvents::modifierBits(event->modifiers()));
}

void LokCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_document)
        return;
    const QPoint at = toTwips(event->position());
    postMouse(LOK_MOUSEEVENT_MOUSEBUTTONUP, at.x(), at.y(), m_clickCount, LokEvents::buttonBits(event->button()),
              LokEvents::modifierBits(event->modifiers()));
}

void LokCanvas::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() > 0)
            zoomIn();
        else if (event->angleDelta().y() < 0)
            zoomOut();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void LokCanvas::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    m_blinkOn = true;
    m_blink.start();
    viewport()->update();
}

void LokCanvas::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    viewport()->update();
}

// The clipboard carries plain text and, for formatted copies, RTF (which
// word processors take without adding paragraph breaks around a part of a
// line, as HTML would).
void LokCanvas::copy()
{
    waitUntilSettled();
    const QByteArray text = takeText(m_document->getTextSelection("text/plain;charset=utf-8"));
    if (text.isEmpty())
        return;
    auto *mime = new QMimeData;
    mime->setText(QString::fromUtf8(text));
    const QByteArray rtf = takeText(m_document->getTextSelection("text/rtf"));
    if (!rtf.isEmpty())
        mime->setData(QStringLiteral("text/rtf"), rtf);
    QGuiApplication::clipboard()->setMimeData(mime);
}

void LokCanvas::paste()
{
    waitUntilSettled();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return;
    bool done = false;
    if (mime->hasFormat(QStringLiteral("text/rtf"))) {
        const QByteArray rtf = mime->data(QStringLiteral("text/rtf"));
        done = m_document->paste("text/rtf", rtf.constData(), size_t(rtf.size()));
    }
    if (!done && mime->hasText()) {
        const QByteArray text = mime->text().toUtf8();
        done = m_document->paste("text/plain;charset=utf-8", text.constData(), size_t(text.size()));
    }
    if (done) {
        posted();
        m_postsUnanswered = 0;
        Q_EMIT edited();
    }
}
