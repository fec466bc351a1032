#pragma once

#include "subjects/capturedevices.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

struct _GstElement;
class QTimer;

// One camera: its picture with the name and the running date and time burnt
// in, shown as a preview and, while recording, written with the sound of the
// microphone as H.264 + AAC into a Matroska file. The file is written as it
// goes, so that a killed process or a power cut leaves a playable file.
//
// GStreamer runs the pipeline in its own threads; frames and bus messages are
// collected on the thread of this object by a timer.
class CameraPipeline : public QObject
{
    Q_OBJECT
public:
    explicit CameraPipeline(QObject *parent = nullptr);
    ~CameraPipeline() override;

    void setVideoDevice(const CaptureDevice &device);
    void setAudioDevice(const CaptureDevice &device);
    CaptureDevice videoDevice() const { return m_video; }
    CaptureDevice audioDevice() const { return m_audio; }
    // The text in front of the running date and time (the subject's name).
    void setOverlayText(const QString &text) { m_overlayText = text; }
    QString overlayText() const { return m_overlayText; }
    // The picture format; a null mode asks for the device's mode nearest
    // 768×576.
    void setVideoMode(const VideoMode &mode) { m_mode = mode; }
    VideoMode videoMode() const;

    bool startPreview(QString *error = nullptr);
    void stopPreview();
    // Starts recording into path (previewing meanwhile); a running preview is
    // replaced.
    bool startRecording(const QString &path, QString *error = nullptr);
    // Ends the file properly: the end of stream goes through the encoders and
    // the muxer, waited for at most timeoutMs. False when it did not arrive
    // in time (the file is still playable, only its index is missing).
    bool stopRecording(int timeoutMs = 5000);
    // Stops whatever runs (a recording is closed as by stopRecording).
    void stop();

    bool isPreviewing() const { return m_state == State::Previewing; }
    bool isRecording() const { return m_state == State::Recording; }
    QString recordingFile() const { return m_file; }

    // The last frame shown (null before the first).
    QImage lastFrame() const { return m_lastFrame; }
    // Saves the last frame as JPEG.
    bool saveStill(const QString &path, QString *error = nullptr);

    // What went through the recording so far, counted from its start and kept
    // after it stops until the next start: the frames that came from the
    // camera, the frames out of the H.264 encoder, and the frames the elements
    // reported as dropped in their QoS messages (a camera that lost frames, a
    // sink that threw away late ones).
    struct Counters
    {
        quint64 cameraFrames = 0;
        quint64 encodedFrames = 0;
        quint64 droppedFrames = 0;
    };
    Counters counters() const;

    // Collects the waiting frame and bus messages now (the timer does it every
    // 40 ms).
    void poll();

    // Makes the camera's source report an error, as an unplugged camera does
    // (for tests: the failure goes the same way as a real one).
    void simulateSourceFailure(const QString &reason);

    // The AAC encoder found on this machine ("avenc_aac" or "voaacenc"), empty
    // when there is none.
    static QString aacEncoder();

Q_SIGNALS:
    void frameReady(const QImage &frame);
    // The pipeline failed (device lost, disk full, ...). A running recording
    // has been closed with what was written; the camera is idle.
    void failed(const QString &reason);

private:
    enum class State { Idle, Previewing, Recording };
    bool build(bool record, const QString &path, QString *error);
    void tearDown();
    bool finishFile(bool throughSources, int timeoutMs);
    void pullFrame();

    CaptureDevice m_video;
    CaptureDevice m_audio;
    QString m_overlayText;
    VideoMode m_mode;
    State m_state = State::Idle;
    QString m_file;
    QImage m_lastFrame;
    _GstElement *m_pipeline = nullptr;
    _GstElement *m_sink = nullptr; // the preview appsink
    _GstElement *m_mux = nullptr;
    std::shared_ptr<std::atomic_bool> m_fileDone;
    struct FrameCounts
    {
        std::atomic<quint64> camera{0};
        std::atomic<quint64> encoded{0};
    };
    std::shared_ptr<FrameCounts> m_frames = std::make_shared<FrameCounts>();
    // The dropped frames each element reported last (its QoS count is a total).
    QHash<QString, quint64> m_dropped;
    QTimer *m_timer = nullptr;
};
