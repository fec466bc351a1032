#include "core/ui/datefield.h"

#include "core/clock.h"
#include "core/dateformats.h"
#include "core/dateinput.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QStyle>

using namespace Qt::StringLiterals;

DateField::DateField(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9./\\-]{0,10}"_s), this));
    setPlaceholderText(DateFormats::date());
    QAction *open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setObjectName(u"actCalendar"_s);
    open->setToolTip(u"选择日期"_s);
    connect(open, &QAction::triggered, this, &DateField::showCalendar);
    connect(this, &QLineEdit::editingFinished, this, &DateField::commitText);
}

QDate DateField::date() const
{
    const QString typed = text().trimmed();
    if (typed.isEmpty())
        return {};
    const QDate d = parseTypedDate(typed);
    return d.isValid() ? d : m_date;
}

void DateField::setDate(const QDate &date)
{
    const QString shown = date.isValid() ? date.toString(DateFormats::date()) : QString();
    if (text() != shown)
        setText(shown);
    store(date);
}

void DateField::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    commitText();
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(u"calDate"_s);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &d) {
            m_calendar->hide();
            setDate(d);
            setFocus(Qt::PopupFocusReason);
        });
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &d) {
            m_calendar->hide();
            setDate(d);
            setFocus(Qt::PopupFocusReason);
        });
    }
    m_calendar->setSelectedDate(m_date.isValid() ? m_date : Clock::today());
    m_calendar->adjustSize();
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateField::focusOutEvent(QFocusEvent *event)
{
    // Clicking elsewhere keeps what was typed (editingFinished only follows a change).
    commitText();
    QLineEdit::focusOutEvent(event);
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier) || event->key() == Qt::Key_F4) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateField::commitText()
{
    const QString typed = text().trimmed();
    if (typed.isEmpty()) {
        setDate(QDate());
        return;
    }
    const QDate d = parseTypedDate(typed);
    setDate(d.isValid() ? d : m_date);
}

void DateField::store(const QDate &date)
{
    if (date == m_date)
        return;
    m_date = date;
    Q_EMIT dateChanged(m_date);
}
