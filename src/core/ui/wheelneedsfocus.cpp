#include "core/ui/wheelneedsfocus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace {

bool isValueField(const QObject *object)
{
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object);
}

class WheelNeedsFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Polish && event->type() != QEvent::Wheel)
            return false;
        if (!isValueField(watched))
            return false;
        auto *field = static_cast<QWidget *>(watched);
        if (field->focusPolicy() == Qt::WheelFocus)
            field->setFocusPolicy(Qt::StrongFocus);
        if (event->type() == QEvent::Wheel && !field->hasFocus()) {
            // Not accepted: the application hands the wheel on to the field's parents.
            event->ignore();
            return true;
        }
        return false;
    }
};

} // namespace

void installWheelNeedsFocus(QApplication &app)
{
    static const char *const installedKey = "qindralWheelNeedsFocus";
    if (app.property(installedKey).toBool())
        return;
    app.setProperty(installedKey, true);
    app.installEventFilter(new WheelNeedsFocus(&app));
}
