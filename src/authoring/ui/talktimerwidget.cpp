#include "authoring/ui/talktimerwidget.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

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

// An hourglass drawn as lines, sharp at any screen scale (the hourglass
// character is missing from the fonts of many desktops); its glass in the
// given colour.
QIcon hourglassIcon(const QColor &glassColour)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const double u = size / 16.0;
        p.setPen(QPen(glassColour, 1.2 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3 * u, 1.5 * u), QPointF(13 * u, 1.5 * u));
        p.drawLine(QPointF(3 * u, 14.5 * u), QPointF(13 * u, 14.5 * u));
        const QPolygonF glass({QPointF(4 * u, 2 * u), QPointF(12 * u, 2 * u), QPointF(8.6 * u, 8 * u),
                               QPointF(12 * u, 14 * u), QPointF(4 * u, 14 * u), QPointF(7.4 * u, 8 * u)});
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(glass);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc8, 0x96, 0x3c)); // sand
        p.drawPolygon(QPolygonF({QPointF(5.5 * u, 3.5 * u), QPointF(10.5 * u, 3.5 * u), QPointF(8 * u, 7.3 * u)}));
        p.drawPolygon(QPolygonF({QPointF(8 * u, 10.5 * u), QPointF(11 * u, 13.2 * u), QPointF(5 * u, 13.2 * u)}));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

TalkTimerWidget::TalkTimerWidget(QWidget *parent)
    : QWidget(parent), m_idleIcon(hourglassIcon(QColor(0x40, 0x40, 0x40))), m_blinkIcon(hourglassIcon(Qt::red))
{
    setObjectName(QStringLiteral("talkTimer"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_hourglass = new QToolButton(this);
    m_hourglass->setObjectName(QStringLiteral("btnTimer"));
    m_hourglass->setIcon(m_idleIcon);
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
        m_hourglass->setIcon(m_idleIcon);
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
    m_hourglass->setIcon(m_blink ? m_blinkIcon : m_idleIcon);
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
