#include "documents/ui/lokcanvas.h"

#include "documents/lokevents.h"
#include "documents/ui/lokclipboard.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>
#include <LibreOfficeKit/LibreOfficeKitEnums.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int TileSize = LokTileCache::TileSize;
const QColor DeskColor(0x8a, 0x8a, 0x8a);
const QColor SelectionColor(0x33, 0x99, 0xff, 0x60);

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
}

void LokCanvas::setDocument(lok::Document *document)
{
    m_document = document;
    m_caret = QRect();
    m_selection.clear();
    m_preedit.clear();
    m_input.setDocument(document);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    updateGeometryFromDocument();
}

void LokCanvas::setEngineBusy(bool busy)
{
    if (busy == m_engineBusy)
        return;
    m_engineBusy = busy;
    viewport()->setCursor(busy ? Qt::BusyCursor : Qt::IBeamCursor);
    if (busy) {
        m_input.hold();
    } else {
        if (m_geometryStale)
            updateGeometryFromDocument();
        if (m_visibleAreaStale)
            tellVisibleArea();
        if (m_tilesMissing)
            viewport()->update();
        m_geometryStale = m_visibleAreaStale = m_tilesMissing = false;
        m_input.release();
    }
    Q_EMIT engineBusyChanged(busy);
}

void LokCanvas::runCommand(const QByteArray &command, const QByteArray &arguments, bool edits)
{
    if (!m_document)
        return;
    m_input.postCommand(command, arguments);
    if (edits)
        Q_EMIT edited();
}

void LokCanvas::whenSettled(std::function<void()> job)
{
    m_input.whenSettled(std::move(job));
}

void LokCanvas::updateGeometryFromDocument()
{
    m_tiles.clear();
    if (m_engineBusy && m_document) {
        // The size the engine reported last stands until it can be asked.
        m_geometryStale = true;
        updateScrollBars();
        viewport()->update();
        return;
    }
    m_documentWidth = m_documentHeight = 0;
    if (m_document) {
        m_document->getDocumentSize(&m_documentWidth, &m_documentHeight);
        const int twips = tileTwips();
        m_document->setClientZoom(TileSize, TileSize, twips, twips);
    }
    updateScrollBars();
    viewport()->update();
}

LokViewGeometry LokCanvas::geometry() const
{
    return {m_documentWidth, m_documentHeight, m_zoom, viewport()->size(),
            QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value())};
}

int LokCanvas::tileTwips() const
{
    return geometry().tileTwips(TileSize, viewport()->devicePixelRatioF());
}

void LokCanvas::setZoom(double zoom)
{
    zoom = LokViewGeometry::clampZoom(zoom);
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
    setZoom(LokViewGeometry::nextZoom(m_zoom, true));
}

void LokCanvas::zoomOut()
{
    setZoom(LokViewGeometry::nextZoom(m_zoom, false));
}

QPoint LokCanvas::viewPosition(const QPoint &twips) const
{
    return toView(QRect(twips, QSize(0, 0))).topLeft().toPoint();
}

void LokCanvas::updateScrollBars()
{
    const QSize range = geometry().scrollRange();
    horizontalScrollBar()->setRange(0, range.width());
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, range.height());
    verticalScrollBar()->setPageStep(viewport()->height());
}

void LokCanvas::tellVisibleArea()
{
    if (!m_document)
        return;
    if (m_engineBusy) {
        m_visibleAreaStale = true;
        return;
    }
    const QPoint topLeft = toTwips(QPointF(0, 0));
    const QPoint bottomRight = toTwips(QPointF(viewport()->width(), viewport()->height()));
    m_document->setClientVisibleArea(std::max(0, topLeft.x()), std::max(0, topLeft.y()),
                                     bottomRight.x() - std::max(0, topLeft.x()),
                                     bottomRight.y() - std::max(0, topLeft.y()));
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
        m_tiles.invalidate(area, twips, m_documentWidth, m_documentHeight);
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
    const QRectF dirty = QRectF(event->rect()).intersected(page);
    if (!dirty.isEmpty()) {
        m_tiles.setPixelRatio(viewport()->devicePixelRatioF());
        const int twips = tileTwips();
        const bool complete =
            m_tiles.draw(painter, dirty, origin(), twips * scale(), twips, m_engineBusy ? nullptr : m_document);
        m_tilesMissing = m_tilesMissing || !complete;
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
    m_input.engineAnswered();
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
    case LOK_CALLBACK_STATE_CHANGED: {
        LokEvents::CommandState state;
        if (LokEvents::commandState(payload, &state))
            Q_EMIT commandStateChanged(state.command, state.value);
        break;
    }
    default:
        break;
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
        // Ctrl+S and Ctrl+P store and print: the window's shortcuts.
        const bool windowKey =
            key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_S || key->key() == Qt::Key_P);
        if (event->type() == QEvent::ShortcutOverride && m_document && !windowKey) {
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
    using LokEvents::Command;
    const Command command = LokEvents::command(event->key(), event->modifiers());
    switch (command) {
    case Command::None:
        return false;
    case Command::ZoomIn:
        zoomIn();
        return true;
    case Command::ZoomOut:
        zoomOut();
        return true;
    case Command::ZoomReset:
        setZoom(1.0);
        return true;
    default:
        break;
    }
    if (!m_document)
        return false;
    switch (command) {
    // Undo, redo and select-all go through the engine's key handling, in
    // order with the keys typed before them.
    case Command::Undo:
    case Command::Redo:
    case Command::SelectAll: {
        const int key = command == Command::Undo ? Qt::Key_Z : command == Command::Redo ? Qt::Key_Y : Qt::Key_A;
        m_input.postKeyStroke(LokEvents::keyCode(key, Qt::ControlModifier));
        if (command != Command::SelectAll)
            Q_EMIT edited();
        return true;
    }
    case Command::Copy:
        copy();
        return true;
    case Command::Cut:
        copy();
        m_input.postKeyStroke(LokEvents::KeyDelete);
        Q_EMIT edited();
        return true;
    case Command::Paste:
        paste();
        return true;
    case Command::Bold:
        runCommand(".uno:Bold");
        return true;
    case Command::Italic:
        runCommand(".uno:Italic");
        return true;
    case Command::Underline:
        runCommand(".uno:Underline");
        return true;
    default:
        return false;
    }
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
        m_input.postText(text);
        Q_EMIT edited();
        return;
    }
    const int character = LokEvents::charCode(text, event->modifiers());
    if (code == 0 && character == 0) {
        event->ignore();
        return;
    }
    m_input.postKey(LOK_KEYEVENT_KEYINPUT, character, code);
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
    m_input.postKey(LOK_KEYEVENT_KEYUP, character, code);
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
        m_input.postText(commit);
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

void LokCanvas::postMouse(int type, const QMouseEvent *event, int count, Qt::MouseButtons buttons)
{
    const QPoint at = toTwips(event->position());
    m_input.postMouse(type, at.x(), at.y(), count, LokEvents::buttonBits(buttons),
                      LokEvents::modifierBits(event->modifiers()));
}

void LokCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (!m_document)
        return;
    m_clickCount = 1;
    postMouse(LOK_MOUSEEVENT_MOUSEBUTTONDOWN, event, 1, event->button());
}

void LokCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_document)
        return;
    m_clickCount = 2;
    postMouse(LOK_MOUSEEVENT_MOUSEBUTTONDOWN, event, 2, event->button());
}

void LokCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_document && (event->buttons() & Qt::LeftButton))
        postMouse(LOK_MOUSEEVENT_MOUSEMOVE, event, 1, event->buttons());
}

void LokCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_document)
        postMouse(LOK_MOUSEEVENT_MOUSEBUTTONUP, event, m_clickCount, event->button());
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

void LokCanvas::copy()
{
    m_input.settleThen([this] {
        if (m_document)
            LokClipboard::copySelection(m_document);
    });
}

void LokCanvas::paste()
{
    m_input.settleThen([this] {
        if (m_document && LokClipboard::paste(m_document)) {
            m_input.passedDirectly();
            Q_EMIT edited();
        }
    });
}
