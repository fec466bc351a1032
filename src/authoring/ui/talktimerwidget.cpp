#include "authoring/ui/talktimerwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

QLabel *label(QWidget *parent, const QString &text, const QString &name = {})
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

void colour(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

} // namespace

TalkTimerWidget::TalkTimerWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("talkTimer"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_hourglass = new QToolButton(this);
    m_hourglass->setObjectName(QStringLiteral("btnTimer"));
    m_hourglass->setText(QStringLiteral("⌛"));
    m_hourglass->setAutoRaise(true);
    m_hourglass->setToolTip(QStringLiteral("点击开始计时"));
    m_hours = label(this, QStringLiteral("0"), QStringLiteral("lblHour"));
    m_minutes = label(this, QStringLiteral("0"), QStringLiteral("lblMinute"));
    m_seconds = label(this, QStringLiteral("0"), QStringLiteral("lblSecond"));
    row->addWidget(m_hourglass);
    row->addWidget(m_hours);
    row->addWidget(label(this, QStringLiteral("小时")));
    row->addWidget(m_minutes);
    row->addWidget(label(this, QStringLiteral("分")));
    row->addWidget(m_seconds);
    row->addWidget(label(this, QStringLiteral("秒")));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TalkTimerWidget::tick);
    connect(m_hourglass, &QToolButton::clicked, this, &TalkTimerWidget::toggle);
}

void TalkTimerWidget::setCounterColour(const QColor &c)
{
    colour(m_hours, c);
    colour(m_minutes, c);
    colour(m_seconds, c);
}

void TalkTimerWidget::toggle()
{
    if (m_timer.isActive()) {
        m_timer.stop();
        setCounterColour(Qt::black);
        colour(m_hourglass, Qt::black);
        m_hourglass->setToolTip(QStringLiteral("点击开始计时"));
        Q_EMIT stopped();
    } else {
        m_timer.start();
        setCounterColour(Qt::red);
        m_hourglass->setToolTip(QStringLiteral("点击停止计时"));
        Q_EMIT started();
    }
}

void TalkTimerWidget::setCounters(const TalkCounters &c)
{
    m_counters = c;
    showCounters();
}

void TalkTimerWidget::tick()
{
    m_blink = !m_blink;
    colour(m_hourglass, m_blink ? Qt::red : Qt::black);
    m_counters.tick();
    showCounters();
    Q_EMIT ticked();
}

void TalkTimerWidget::showCounters()
{
    m_hours->setText(QString::number(m_counters.hours));
    m_minutes->setText(QString::number(m_counters.minutes));
    m_seconds->setText(QString::number(m_counters.seconds));
}
