/*
 * Lets one event filter object, shared by the input boxes found under an area, replace plain Enter
 * with a search. runSearchOnEnter() collects the boxes once and installs the filter on each.
 */
#include "core/ui/searchonenter.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class SearchOnEnter : public QObject
{
public:
    // The area owns the filter, so whatever search captures must stay valid as long as the area
    // lives.
    SearchOnEnter(QWidget *area, std::function<void()> search) : QObject(area), m_search(std::move(search)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, which is not tested here, so it searches too;
        // Shift+Enter, for example, keeps its usual meaning.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)))
            return QObject::eventFilter(watched, event);
        m_search();
        return true;
    }

private:
    std::function<void()> m_search;
};

} // namespace

void runSearchOnEnter(QWidget *area, std::function<void()> search)
{
    auto *filter = new SearchOnEnter(area, std::move(search));
    QList<QWidget *> boxes;
    for (QLineEdit *w : area->findChildren<QLineEdit *>()) {
        // The line box inside a list or a number box is covered by its owner.
        if (!qobject_cast<QComboBox *>(w->parentWidget()) && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            boxes << w;
    }
    for (QComboBox *w : area->findChildren<QComboBox *>())
        boxes << w;
    for (QAbstractSpinBox *w : area->findChildren<QAbstractSpinBox *>())
        boxes << w;
    // findChildren() does not return the area itself, so a line box passed as area is added here.
    if (auto *self = qobject_cast<QLineEdit *>(area))
        boxes << self;
    for (QWidget *box : std::as_const(boxes))
        box->installEventFilter(filter);
}
