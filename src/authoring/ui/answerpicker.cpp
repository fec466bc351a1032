#include "authoring/ui/answerpicker.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

AnswerPicker::AnswerPicker(QPlainTextEdit *body, const QStringList &proposals, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_body(body)
{
    setObjectName(QStringLiteral("TfrmXWBLDA"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kWidth, kHeight);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstDA"));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->addItems(proposals);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &AnswerPicker::insertPickedAnswer);

    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setText(QStringLiteral("X"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &QWidget::close);

    auto *side = new QVBoxLayout;
    side->addWidget(close);
    side->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    layout->addWidget(m_list, 1);
    layout->addLayout(side);
}

QPoint AnswerPicker::placement(const Around &a)
{
    const QSize size(kWidth, kHeight);
    QList<QRect> text{a.paragraph};
    if (!a.previous.isEmpty())
        text << a.previous;
    auto free = [&](const QPoint &at) {
        const QRect r(at, size);
        if (!a.screen.contains(r))
            return false;
        for (const QRect &t : text)
            if (r.intersects(t))
                return false;
        return true;
    };
    // Below the paragraph, as far left as the caret, moved left to stay in the editor.
    const int belowY = std::max(a.caret.bottom(), a.paragraph.bottom()) + 1 + 5;
    int x = std::min(a.caret.left(), std::min(a.client.right(), a.screen.right()) + 1 - kWidth);
    x = std::max(x, std::max(a.client.left(), a.screen.left()));
    if (free({x, belowY}))
        return {x, belowY};
    // Beside the caret's line, as low as the screen lets it: right of the
    // text it would stand beside, else left of it.
    const int y = std::max(a.screen.top(), std::min(a.caret.top(), a.screen.bottom() + 1 - kHeight));
    int right = a.caret.right();
    int left = a.caret.left();
    for (const QRect &t : text)
        if (t.bottom() >= y && t.top() < y + kHeight) {
            right = std::max(right, t.right());
            left = std::min(left, t.left());
        }
    if (free({right + 1 + 5, y}))
        return {right + 1 + 5, y};
    if (free({left - 5 - kWidth, y}))
        return {left - 5 - kWidth, y};
    // Above the paragraph, else above the question too.
    const int top = a.previous.isEmpty() ? a.paragraph.top() : std::min(a.paragraph.top(), a.previous.top());
    if (free({x, a.paragraph.top() - 5 - kHeight}))
        return {x, a.paragraph.top() - 5 - kHeight};
    return {x, std::max(a.screen.top(), top - 5 - kHeight)};
}

namespace {

// The text of a paragraph of the view: one line ends where its text ends; a
// wrapped one takes the width of the view.
QRect paragraphText(const QPlainTextEdit *body, const QTextBlock &block)
{
    QTextCursor start(block);
    QTextCursor end(block);
    end.movePosition(QTextCursor::EndOfBlock);
    const QRect first = body->cursorRect(start);
    const QRect last = body->cursorRect(end);
    const QRect r = first.top() == last.top()
                        ? QRect(first.topLeft(), last.bottomRight())
                        : QRect(QPoint(0, first.top()), QPoint(body->viewport()->width() - 1, last.bottom()));
    return QRect(body->viewport()->mapToGlobal(r.topLeft()), r.size());
}

} // namespace

void AnswerPicker::showAtCaret(const QRect &clientOnScreen)
{
    placeAtCaret(clientOnScreen);
    show();
    // The body scrolls the new lines into place once the text has changed:
    // the picker follows when it has.
    QMetaObject::invokeMethod(
        this, [this, clientOnScreen] { placeAtCaret(clientOnScreen); }, Qt::QueuedConnection);
}

void AnswerPicker::placeAtCaret(const QRect &clientOnScreen)
{
    if (!m_body)
        return;
    const QTextBlock block = m_body->textCursor().block();
    const QRect caret = m_body->cursorRect();
    Around around;
    around.caret = QRect(m_body->viewport()->mapToGlobal(caret.topLeft()), caret.size());
    around.paragraph = paragraphText(m_body, block);
    if (block.previous().isValid())
        around.previous = paragraphText(m_body, block.previous());
    around.client = clientOnScreen;
    around.screen = m_body->screen() ? m_body->screen()->availableGeometry() : clientOnScreen;
    move(placement(around));
}

void AnswerPicker::insertPickedAnswer(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString text = item->text();
    if (m_body) {
        m_body->insertPlainText(text);
        m_body->setFocus();
    }
    Q_EMIT answerInserted(text);
    close();
}
