#include "authoring/ui/answerpicker.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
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

QPoint AnswerPicker::placement(const QRect &caret, const QRect &client)
{
    QPoint p(caret.left(), caret.bottom() + 1 + 5);
    if (p.x() + kWidth > client.right() + 1)
        p.setX(std::max(client.left(), client.right() + 1 - kWidth));
    const int bottom = client.bottom() + 1 - 25;
    if (p.y() + kHeight > bottom)
        p.setY(std::max(client.top(), caret.top() - 5 - kHeight));
    return p;
}

void AnswerPicker::showAtCaret(const QRect &clientOnScreen)
{
    if (m_body) {
        const QRect caret = m_body->cursorRect();
        const QRect onScreen(m_body->viewport()->mapToGlobal(caret.topLeft()), caret.size());
        move(placement(onScreen, clientOnScreen));
    }
    show();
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
