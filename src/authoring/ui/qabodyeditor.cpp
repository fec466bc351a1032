#include "authoring/ui/qabodyeditor.h"

#include "authoring/transcriptbody.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <utility>

namespace {

const QColor kActiveLine(128, 0, 0);  // maroon
const QColor kRule(0xA6, 0xCA, 0xF0); // sky blue
constexpr int kTabSpaces = 4;

QString leadingBlanks(const QString &line)
{
    qsizetype n = 0;
    while (n < line.size() && (line[n] == u' ' || line[n] == u'\t' || line[n] == u'\u3000'))
        ++n;
    return line.left(n);
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Ctrl+digit and Ctrl+Shift+digit; with Shift some layouts report the shifted
// symbol instead of the digit.
int bookmarkDigit(const QKeyEvent *e)
{
    const int key = e->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    static const QString shifted = QStringLiteral(")!@#$%^&*(");
    const QString t = e->text();
    if (t.size() == 1 && shifted.contains(t[0]))
        return static_cast<int>(shifted.indexOf(t[0]));
    switch (key) {
    case Qt::Key_ParenRight:
        return 0;
    case Qt::Key_Exclam:
        return 1;
    case Qt::Key_At:
        return 2;
    case Qt::Key_NumberSign:
        return 3;
    case Qt::Key_Dollar:
        return 4;
    case Qt::Key_Percent:
        return 5;
    case Qt::Key_AsciiCircum:
        return 6;
    case Qt::Key_Ampersand:
        return 7;
    case Qt::Key_Asterisk:
        return 8;
    case Qt::Key_ParenLeft:
        return 9;
    default:
        return -1;
    }
}

// Plain-text layout with double line spacing: every line gets a line of space
// of its own height, half above and half below it. The plain layout puts the
// lines one under the other whenever it lays a block out; they are placed
// again each time the block's rectangle is asked for, so the rectangle, the
// drawn text and the rules always agree, however often it is asked.
class DoubleSpacedLayout : public QPlainTextDocumentLayout
{
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    QRectF blockBoundingRect(const QTextBlock &block) const override
    {
        QRectF r = QPlainTextDocumentLayout::blockBoundingRect(block);
        QTextLayout *tl = block.layout();
        const int n = tl ? tl->lineCount() : 0;
        if (n == 0 || r.isEmpty())
            return r;
        qreal y = 0;
        for (int i = 0; i < n; ++i) {
            QTextLine line = tl->lineAt(i);
            const qreal h = line.height();
            line.setPosition(QPointF(line.x(), y + h / 2));
            y += 2 * h;
        }
        // The last block keeps the document margin below it.
        const qreal below = block.next().isValid() ? 0 : document()->documentMargin();
        r.setHeight(y + below);
        return r;
    }
};

} // namespace

QaBodyEditor::QaBodyEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("synEditor"));
    auto *doc = new QTextDocument(this);
    doc->setDocumentLayout(new DoubleSpacedLayout(doc));
    setDocument(doc);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The plain editor's scroll range and caret scrolling assume lines that
    // touch: with double spacing the last lines could not be scrolled fully
    // into view. Scrolling may go past the end, the caret is brought to the
    // middle when it leaves the view, and fillViewToEnd() takes back blank
    // space below the end wherever text above it could fill the pane.
    setCenterOnScroll(true);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(false);
    setUndoRedoEnabled(true);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &QaBodyEditor::highlightActiveLine);
    // After the editor has scrolled the caret into view (a paste, a load, a
    // jump to the end) and before the pane is drawn again.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &QaBodyEditor::fillViewToEndLater);
    connect(this, &QPlainTextEdit::textChanged, this, &QaBodyEditor::fillViewToEndLater);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &QaBodyEditor::fillViewToEndLater);
    highlightActiveLine();
}

void QaBodyEditor::setUnderline(bool on)
{
    m_underline = on;
    viewport()->update();
}

void QaBodyEditor::setBodyText(const QString &text)
{
    setPlainText(text);
    document()->setModified(false);
    highlightActiveLine();
}

QString QaBodyEditor::storedText() const
{
    return TranscriptBody::toStored(toPlainText());
}

QStringList QaBodyEditor::bodyLines() const
{
    return TranscriptBody::lines(toPlainText());
}

void QaBodyEditor::newLineWithIndent()
{
    QTextCursor c = textCursor();
    const QString indent = leadingBlanks(c.block().text());
    c.insertBlock();
    c.insertText(indent);
    setTextCursor(c);
}

std::optional<QaAlternation::Prefix> QaBodyEditor::nearestParagraphAbove() const
{
    for (QTextBlock b = textCursor().block().previous(); b.isValid(); b = b.previous())
        if (const auto kind = QaAlternation::paragraphKind(b.text()))
            return kind;
    return std::nullopt;
}

void QaBodyEditor::insertPrefix(QaAlternation::Prefix prefix)
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    // Blanks before the caret that the automatic indentation put there are
    // replaced: the paragraph's indent is the configured line indent.
    const QString before = c.block().text().left(c.positionInBlock());
    if (!before.isEmpty() && leadingBlanks(before) == before)
        c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    c.insertText(m_talkPrefix + QaAlternation::prefixText(prefix));
    c.endEditBlock();
    setTextCursor(c);
    ensureCursorVisible();
}

void QaBodyEditor::startParagraph(QaAlternation::Prefix prefix)
{
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    QTextCursor c = textCursor();
    c.beginEditBlock();
    // A line holding only the line indent counts as empty: the prefix goes
    // onto it rather than leaving a blank line behind.
    if (!c.block().text().trimmed().isEmpty()) {
        setTextCursor(c);
        newLineWithIndent();
    }
    insertPrefix(prefix);
    c.endEditBlock();
}

void QaBodyEditor::insertAtCaret(const QString &text)
{
    QTextCursor c = textCursor();
    c.insertText(text);
    setTextCursor(c);
}

void QaBodyEditor::appendLine(const QString &text)
{
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    if (!document()->isEmpty())
        c.insertBlock();
    c.insertText(text);
}

void QaBodyEditor::deleteSelection()
{
    QTextCursor c = textCursor();
    if (c.hasSelection())
        c.removeSelectedText();
    else
        c.deleteChar();
    setTextCursor(c);
}

void QaBodyEditor::keyPressEvent(QKeyEvent *e)
{
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (isEnter(e->key()) && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        if (!e->isAutoRepeat() || !m_enterPressed)
            m_enterPressed = true;
        newLineWithIndent();
        ensureCursorVisible();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
        insertAtCaret(QString(kTabSpaces, u' '));
        e->accept();
        return;
    }
    if (mods & Qt::ControlModifier && !(mods & Qt::AltModifier)) {
        const int digit = bookmarkDigit(e);
        if (digit >= 0) {
            if (mods & Qt::ShiftModifier)
                setBookmark(digit);
            else
                gotoBookmark(digit);
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Y && !(mods & Qt::ShiftModifier)) {
            redo();
            e->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void QaBodyEditor::keyReleaseEvent(QKeyEvent *e)
{
    if (isEnter(e->key()) && m_enterPressed && !e->isAutoRepeat()) {
        m_enterPressed = false;
        const QaAlternation::Prefix p = QaAlternation::advance(nearestParagraphAbove());
        insertPrefix(p);
        Q_EMIT enterPrefixInserted(p);
        e->accept();
        return;
    }
    QPlainTextEdit::keyReleaseEvent(e);
}

void QaBodyEditor::highlightActiveLine()
{
    QTextEdit::ExtraSelection sel;
    sel.format.setForeground(kActiveLine);
    sel.format.setProperty(QTextFormat::FullWidthSelection, true);
    sel.cursor = textCursor();
    sel.cursor.clearSelection();
    setExtraSelections({sel});
}

void QaBodyEditor::showEvent(QShowEvent *event)
{
    QPlainTextEdit::showEvent(event);
    // A text loaded or recovered before the window showed opens at its caret.
    m_keepCaret = true;
    fillViewToEndLater();
}

void QaBodyEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A caret in view stays in view when the pane changes size.
    m_keepCaret = m_keepCaret || m_caretShown;
    fillViewToEndLater();
}

void QaBodyEditor::fillViewToEndLater()
{
    if (m_fillPending)
        return;
    m_fillPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fillPending = false;
            if (std::exchange(m_keepCaret, false))
                ensureCursorVisible();
            fillViewToEnd();
            m_caretShown = viewport()->rect().contains(cursorRect());
        },
        Qt::QueuedConnection);
}

void QaBodyEditor::fillViewToEnd()
{
    if (!isVisible())
        return;
    // The earliest line the pane can start at with the end of the text whole
    // in it, found from the end backwards. The pane starts at a line's top
    // block or right below the line before it in its block.
    const qreal height = viewport()->height();
    QTextBlock fitBlock;
    int fitLine = 0;
    qreal below = 0; // from the top of the block looked at to the end
    for (QTextBlock block = document()->lastBlock(); block.isValid(); block = block.previous()) {
        if (!block.isVisible())
            continue;
        const qreal total = below + blockBoundingRect(block).height();
        const QTextLayout *layout = block.layout();
        bool full = false;
        for (int i = layout->lineCount() - 1; i >= 0 && !full; --i) {
            const qreal start = i == 0 ? 0 : layout->lineAt(i - 1).naturalTextRect().bottom();
            full = total - start > height;
            if (!full) {
                fitBlock = block;
                fitLine = i;
            }
        }
        if (full)
            break;
        below = total;
    }
    // Read after the walk: laying blocks out updates their line counts.
    if (!fitBlock.isValid())
        return;
    const int fit = fitBlock.firstLineNumber() + fitLine;
    if (verticalScrollBar()->value() > fit)
        verticalScrollBar()->setValue(fit);
}

void QaBodyEditor::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (!m_underline)
        return;
    QPainter p(viewport());
    p.setPen(QPen(kRule, 1, Qt::SolidLine));
    const QPointF offset = contentOffset();
    const int bottom = viewport()->height();
    const int right = viewport()->width();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF r = blockBoundingGeometry(block).translated(offset);
        if (r.top() > bottom)
            break;
        if (!block.isVisible())
            continue;
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int y = static_cast<int>(r.top() + line.y() + line.height()) - 1;
            p.drawLine(0, y, right, y);
        }
    }
}

void QaBodyEditor::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *undoAction = menu.addAction(QStringLiteral("撤销(&U)"), this, &QPlainTextEdit::undo);
    undoAction->setEnabled(document()->isUndoAvailable());
    menu.addSeparator();
    const bool sel = textCursor().hasSelection();
    menu.addAction(QStringLiteral("剪切(&T)"), this, &QPlainTextEdit::cut)->setEnabled(sel);
    menu.addAction(QStringLiteral("复制(&C)"), this, &QPlainTextEdit::copy)->setEnabled(sel);
    menu.addAction(QStringLiteral("粘贴(&P)"), this, &QPlainTextEdit::paste)->setEnabled(canPaste());
    menu.addAction(QStringLiteral("删除(&D)"), this, &QaBodyEditor::deleteSelection)->setEnabled(sel);
    menu.addSeparator();
    menu.addAction(QStringLiteral("全选(&A)"), this, &QPlainTextEdit::selectAll);
    menu.exec(event->globalPos());
}

bool QaBodyEditor::findFrom(const QString &text, QTextDocument::FindFlags flags, const QTextCursor &from)
{
    if (text.isEmpty())
        return false;
    QTextCursor found = document()->find(text, from, flags);
    if (found.isNull()) {
        QTextCursor wrap(document());
        if (flags & QTextDocument::FindBackward)
            wrap.movePosition(QTextCursor::End);
        found = document()->find(text, wrap, flags);
    }
    if (found.isNull())
        return false;
    setTextCursor(found);
    ensureCursorVisible();
    return true;
}

bool QaBodyEditor::find(const QString &text, QTextDocument::FindFlags flags)
{
    m_findText = text;
    m_findFlags = flags;
    return findFrom(text, flags, textCursor());
}

bool QaBodyEditor::findNext()
{
    return findFrom(m_findText, m_findFlags, textCursor());
}

bool QaBodyEditor::replaceNext(const QString &text, const QString &replacement, QTextDocument::FindFlags flags)
{
    m_findText = text;
    m_replaceText = replacement;
    m_findFlags = flags;
    return replaceNext();
}

bool QaBodyEditor::replaceNext()
{
    if (m_findText.isEmpty())
        return false;
    QTextCursor c = textCursor();
    const Qt::CaseSensitivity cs =
        m_findFlags & QTextDocument::FindCaseSensitively ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!c.hasSelection() || c.selectedText().compare(m_findText, cs) != 0) {
        if (!findFrom(m_findText, m_findFlags, c))
            return false;
        c = textCursor();
    }
    c.insertText(m_replaceText);
    setTextCursor(c);
    findFrom(m_findText, m_findFlags, c);
    return true;
}

int QaBodyEditor::replaceAll(const QString &text, const QString &replacement, QTextDocument::FindFlags flags)
{
    m_findText = text;
    m_replaceText = replacement;
    m_findFlags = flags & ~QTextDocument::FindBackward;
    if (text.isEmpty())
        return 0;
    int n = 0;
    QTextCursor edit(document());
    edit.beginEditBlock();
    QTextCursor at(document());
    for (;;) {
        QTextCursor found = document()->find(text, at, m_findFlags);
        if (found.isNull())
            break;
        found.insertText(replacement);
        at = found;
        ++n;
    }
    edit.endEditBlock();
    return n;
}

void QaBodyEditor::setBookmark(int n)
{
    if (n < 0 || n > 9)
        return;
    m_bookmarks[static_cast<size_t>(n)] = textCursor();
    m_bookmarks[static_cast<size_t>(n)].clearSelection();
}

bool QaBodyEditor::gotoBookmark(int n)
{
    if (n < 0 || n > 9 || m_bookmarks[static_cast<size_t>(n)].isNull())
        return false;
    setTextCursor(m_bookmarks[static_cast<size_t>(n)]);
    ensureCursorVisible();
    return true;
}
