#pragma once

#include "subjects/recordingnames.h"

#include <QWidget>

#include <array>
#include <functional>

class Session;
class CameraPanel;
class QPushButton;

// The transcript a recording window belongs to, taken when it is created.
struct RecordingTarget
{
    QString transcriptNo;
    QString transcriptName;
};

// The recording window (同步录音录像): previews, records and photographs the
// talk from up to two cameras and enters every recording in THXX_LYLX, also
// those ended by a failure or by closing the window (the window closes once
// their files are finished). When it opens, it offers to enter the
// recordings of the talk that a killed program left without a row. One at a
// time; no owner, its own task-bar button, on top of the other windows.
//
// Minimising shows the two pictures alone in a small window at the top left
// of the screen; maximising brings back the full window.
// Form TfVideoGrabber (同步录音录像)
class RecordingWindow : public QWidget
{
    Q_OBJECT
public:
    // Reads the transcript name, subject name and talk count of the transcript
    // being written, at the moment a file is named.
    using NameSource = std::function<RecordingNameParts()>;

    RecordingWindow(Session &session, const RecordingTarget &target, NameSource names, QWidget *parent = nullptr);
    ~RecordingWindow() override;

    RecordingTarget target() const { return m_target; }
    CameraPanel *panel(int camera) const { return m_panels.at(camera - 1); }
    bool isCompact() const { return m_compact; }

    // The full window and the pictures alone.
    void showFullLayout();
    void showCompact();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyLayout(bool compact);
    void togglePreview(CameraPanel *panel);
    void toggleRecording(CameraPanel *panel);
    void startRecording(CameraPanel *panel);
    // Asks the camera to end its recording; recordingEnded() follows.
    void stopRecording(CameraPanel *panel);
    void recordingEnded(CameraPanel *panel, const QString &file, const QString &failure);
    // A recording runs or is being finished.
    bool busy() const;
    void offerUnenteredRecordings();
    void takeStill(CameraPanel *panel);
    void showSettings();
    void openFolder();
    void cameraFailed(CameraPanel *panel, const QString &reason);
    // Enters a finished recording; false when the insert failed (the message
    // has been shown, with the path of the file kept on disk).
    bool enterRecording(CameraPanel *panel, const QString &file);
    // Shows a failure (entry 26) and closes the window.
    void failAndClose(const QString &reason);
    QString folder() const;

    Session &m_session;
    RecordingTarget m_target;
    NameSource m_names;
    std::array<CameraPanel *, 2> m_panels{};
    QWidget *m_sharedButtons = nullptr;
    bool m_compact = false;
    bool m_closing = false;
    bool m_waitingToClose = false;
    QList<RecordingRow> m_unentered;
};
