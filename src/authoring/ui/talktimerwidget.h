#pragma once

#include "authoring/talkcounters.h"

#include <QIcon>
#include <QTimer>
#include <QWidget>

class QLabel;
class QToolButton;

// The talk timer of the editor's toolbar: hours, minutes and seconds and the
// hourglass that starts and stops it. While it runs it reports every second so
// that the window can follow with the end time.
class TalkTimerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TalkTimerWidget(QWidget *parent = nullptr);

    bool isRunning() const { return m_timer.isActive(); }
    const TalkCounters &counters() const { return m_counters; }
    void setCounters(const TalkCounters &c);
    // One second of the running timer (the QTimer calls it).
    void tick();

Q_SIGNALS:
    void started();
    void stopped();
    void ticked();

public Q_SLOTS:
    void toggle();

private:
    void showCounters();
    void setCounterColour(const QColor &c);

    QTimer m_timer;
    TalkCounters m_counters;
    bool m_blink = false;
    QIcon m_idleIcon;  // the hourglass at rest
    QIcon m_blinkIcon; // and in red, every other second while timing
    QLabel *m_hours;
    QLabel *m_minutes;
    QLabel *m_seconds;
    QToolButton *m_hourglass;
};
