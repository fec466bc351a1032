#pragma once

#include "subjects/capturedevices.h"

#include <QElapsedTimer>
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
// collected on the thread of this object by a timer. Nothing that can wait on
// those threads (ending the streams, stopping a recording pipeline) runs on
// the thread of this object: it is handed to GStreamer's own threads and its
// end is picked up by the timer, with a time limit.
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

    // How long a recording may take to close its file before it is let go
    // as written so far.
    static constexpr int kFinishTimeoutMs = 5000;

    // Starts the preview; a running preview is replaced. Refused while a
    // recording runs or ends.
    bool startPreview(QString *error = nullptr);
    void stopPreview();
    // Starts recording into path (previewing meanwhile); a running preview is
    // replaced. Refused while a recording runs or ends.
    bool startRecording(const QString &path, QString *error = nullptr);
    // Asks the recording to end and returns at once: the end of stream goes
    // through the encoders and the muxer in GStreamer's threads, and
    // recordingFinished() follows when the file is closed, or after timeoutMs
    // at the latest (the file is playable then, only its index may be
    // missing).
    void stopRecording(int timeoutMs = kFinishTimeoutMs);
    // Stops whatever runs without waiting for anything: a recording is left
    // as written so far (playable, without its index) and no
    // recordingFinished() follows.
    void abort();

    bool isPreviewing() const { return m_state == State::Previewing; }
    bool isRecording() const { return m_state == State::Recording; }
    // The recording has been asked to end (or has failed) and its file is
    // being closed.
    bool isFinishing() const { return m_state == State::Finishing; }
    bool isIdle() const { return m_state == State::Idle; }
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

    // Shared with GStreamer's threads: whether the end of stream reached the
    // file and whether the pipeline has been stopped.
    struct Ending
    {
        std::atomic_bool fileDone{false};
        std::atomic_bool released{false};
    };
    struct FrameCounts
    {
        std::atomic<quint64> camera{0};
        std::atomic<quint64> encoded{0};
    };

Q_SIGNALS:
    void frameReady(const QImage &frame);
    // A recording has ended and its file is closed; the camera is idle.
    // failure is empty when stopRecording() ended it, otherwise the reason in
    // Chinese (camera lost, disk full, ...): the file holds what was recorded
    // until then.
    void recordingFinished(const QString &file, const QString &failure);
    // The preview failed (device lost, ...); the camera is idle. A recording
    // that fails ends with recordingFinished() and its reason instead.
    void failed(const QString &reason);

private:
    enum class State { Idle, Previewing, Recording, Finishing };
    bool build(bool record, const QString &path, QString *error);
    // Stops the pipeline here and now (a preview: nothing waits in it).
    void tearDown();
    // Ends the recording: the end of stream is sent from GStreamer's threads
    // (to the sources, or straight to the muxer when a source has failed;
    // nothing when the file cannot be written any more).
    enum class EndBy { Sources, Muxer, Nothing };
    void beginFinish(EndBy by, const QString &failure, int timeoutMs);
    void checkFinish();
    // Hands the pipeline to GStreamer's threads to be stopped and freed.
    void release();
    void pullFrame();
    void dropElements();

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
    std::shared_ptr<Ending> m_ending;
    QString m_failure;
    int m_finishTimeoutMs = kFinishTimeoutMs;
    bool m_releasing = false;
    QElapsedTimer m_finishClock;
    std::shared_ptr<FrameCounts> m_frames = std::make_shared<FrameCounts>();
    // The dropped frames each element reported last (its QoS count is a total).
    QHash<QString, quint64> m_dropped;
    QTimer *m_timer = nullptr;
};
