#pragma once

#include "subjects/capturedevices.h"

#include <QDateTime>
#include <QImage>
#include <QWidget>

class CameraPipeline;
class QComboBox;
class QLabel;
class QPushButton;

// The picture of a camera, scaled into the panel (black until the first frame).
class VideoView : public QWidget
{
    Q_OBJECT
public:
    explicit VideoView(QWidget *parent = nullptr);
    void setFrame(const QImage &frame);
    QImage frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_frame;
};

// One camera of the recording window: its picture, its device choices and its
// buttons "预览", "开始录像" and "截图". The window runs the buttons' actions.
class CameraPanel : public QWidget
{
    Q_OBJECT
public:
    CameraPanel(int camera, const QList<CaptureDevice> &cameras, const QList<CaptureDevice> &microphones,
                QWidget *parent = nullptr);

    int camera() const { return m_camera; }
    CameraPipeline *pipeline() const { return m_pipeline; }
    VideoView *view() const { return m_view; }
    QComboBox *videoChoice() const { return m_videoChoice; }
    QComboBox *audioChoice() const { return m_audioChoice; }
    QPushButton *previewButton() const { return m_previewButton; }
    QPushButton *recordButton() const { return m_recordButton; }
    QPushButton *stillButton() const { return m_stillButton; }

    bool videoChosen() const;
    bool audioChosen() const;
    // Both devices chosen; otherwise the focus goes to the first unchosen
    // choice and the hint says what is missing. When the machine had no
    // camera (microphone), the devices are looked for again; when there is
    // still none, a message says so and what to connect.
    bool requireDevices();
    bool requireVideo();

    // The captions and enabling after each change of the pipeline's state.
    void showIdle();
    void showPreviewing();
    void showRecording();
    // The recording is being finished: no button until it is.
    void showFinishing();
    void setHint(const QString &text);
    QString hint() const;

    // The compact mode shows the picture alone.
    void setCompact(bool compact);

    QDateTime recordingStart;

private:
    void refreshDevices();
    void chooseVideo(int index);
    void chooseAudio(int index);

    int m_camera;
    QList<CaptureDevice> m_cameras;
    QList<CaptureDevice> m_microphones;
    CameraPipeline *m_pipeline;
    VideoView *m_view;
    QWidget *m_controls;
    QComboBox *m_videoChoice;
    QComboBox *m_audioChoice;
    QPushButton *m_previewButton;
    QPushButton *m_recordButton;
    QPushButton *m_stillButton;
    QLabel *m_hint;
};

// The text of a device choice that has none.
QString noDeviceChoice();
// What the buttons say when the machine has no camera / no microphone.
QString noCameraMessage();
QString noMicrophoneMessage();
