#include "core/ui/entermovesfocus.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

class EnterMovesFocus : public QObject
{
public:
    explicit EnterMovesFocus(QWidget *form) : QObject(form), m_form(form) { watch(form); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                watch(w);
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            auto *target = qobject_cast<QWidget *>(watched);
            // Message boxes and dialogs opened over the form are children of it but keep their own Enter.
            if (target && target->window() == m_form && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                moveFocus(target);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QWidget *w)
    {
        w->installEventFilter(this);
        for (QObject *child : w->children())
            if (auto *cw = qobject_cast<QWidget *>(child))
                watch(cw);
    }

    void moveFocus(QWidget *from)
    {
        QWidget *current = QApplication::focusWidget();
        if (!current || current->window() != m_form)
            current = from ? from : m_form.data();
        QWidget *next = current->nextInFocusChain();
        while (next && next != current) {
            if (next->window() == m_form && next->isVisible() && next->isEnabled() &&
                (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy()) {
                next->setFocus(Qt::TabFocusReason);
                return;
            }
            next = next->nextInFocusChain();
        }
    }

    QPointer<QWidget> m_form;
};

} // namespace

void installEnterMovesFocus(QWidget *form)
{
    new EnterMovesFocus(form);
}
