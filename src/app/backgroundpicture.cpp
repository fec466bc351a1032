#include "app/backgroundpicture.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>

BackgroundPicture::BackgroundPicture(const QString &programFolder, QWidget *parent)
    : QWidget(parent), m_programFolder(programFolder), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("imgBackground"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::PointingHandCursor);
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &BackgroundPicture::nextPicture);
    m_timer->start();
    nextPicture();
}

void BackgroundPicture::nextPicture()
{
    // A new random choice that differs from the picture shown now, so that
    // each change is visible.
    int digit = int(QRandomGenerator::global()->bounded(kPictureCount));
    const QString dir = QDir(m_programFolder).filePath(QStringLiteral("sys"));
    auto fileOf = [&dir](int d) { return QDir(dir).filePath(QStringLiteral("newbg%1.jpg").arg(d)); };
    if (fileOf(digit) == m_file)
        digit = (digit + 1 + int(QRandomGenerator::global()->bounded(kPictureCount - 1))) % kPictureCount;
    m_file = fileOf(digit);
    m_picture = QPixmap(m_file);
    update();
}

void BackgroundPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (m_picture.isNull())
        return;
    const QPixmap scaled = m_picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
}

void BackgroundPicture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        nextPicture();
        m_timer->start(); // a full interval after the click
    }
    QWidget::mousePressEvent(event);
}
