#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

// A box for one date, typed or picked from a calendar. It takes the date typed
// as yyyy-MM-dd, yyyyMMdd or yyyy.MM.dd (month and day of one digit too when
// separated) and shows it as yyyy-MM-dd once the user leaves the box; text that
// is no date gives the box its last date back. An empty box has no date.
// Tab leaves the box like any line; the button at its end, Alt+Down and F4 open
// the calendar. Being a line, it never takes the mouse wheel.
class DateField : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    // The date shown or being typed (a typed date counts before the box is
    // left); invalid when the box is empty.
    QDate date() const;
    // Shows the date; an invalid date empties the box.
    void setDate(const QDate &date);
    // Opens the calendar below the box (nothing while the box is read-only).
    void showCalendar();

Q_SIGNALS:
    // The date changed, by the user (leaving the box, the calendar) or by setDate.
    void dateChanged(const QDate &date);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Takes the typed text: a date is shown in the standard form, an empty box
    // has no date, anything else gives way to the last date.
    void commitText();
    void store(const QDate &date);

    QDate m_date;
    QCalendarWidget *m_calendar = nullptr;
};
