#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QTimer;

// A picture that fills its area and is replaced by a random one of
// "sys/newbg0.jpg" ... "sys/newbg3.jpg" every 10 seconds and whenever it is
// clicked. A missing or unreadable picture leaves the area plain.
class BackgroundPicture : public QWidget
{
    Q_OBJECT
public:
    explicit BackgroundPicture(const QString &programFolder, QWidget *parent = nullptr);

    static constexpr int kIntervalMs = 10000;
    static constexpr int kPictureCount = 4;

    // The file shown now (absolute path).
    QString currentFile() const { return m_file; }
    QTimer *timer() const { return m_timer; }

public Q_SLOTS:
    // Loads another random picture.
    void nextPicture();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_programFolder;
    QString m_file;
    QPixmap m_picture;
    QTimer *m_timer;
};
