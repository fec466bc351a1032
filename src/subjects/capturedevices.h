#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct _GstDevice;
struct _GstElement;

// Starts GStreamer once for the process. False (with the reason) when it
// cannot start.
bool ensureGstreamer(QString *error = nullptr);

// One picture format a camera offers.
struct VideoMode
{
    int width = 0;
    int height = 0;
    int fpsNumerator = 0; // 0: any frame rate
    int fpsDenominator = 1;

    // "768×576" or "768×576 25帧/秒".
    QString label() const;
    bool operator==(const VideoMode &other) const = default;
};

// The picture size asked of a camera.
constexpr int kWantedVideoWidth = 768;
constexpr int kWantedVideoHeight = 576;

// The offered mode nearest to the wanted size (the wanted size itself when the
// camera offers it or offers no fixed list).
VideoMode nearestVideoMode(const QList<VideoMode> &offered, int width = kWantedVideoWidth,
                           int height = kWantedVideoHeight);

// A camera or a microphone found on the machine (or a test source).
class CaptureDevice
{
public:
    enum class Kind { Video, Audio };

    CaptureDevice() = default;

    QString name() const { return m_name; }
    Kind kind() const { return m_kind; }
    bool isValid() const { return !m_name.isEmpty(); }
    // The fixed picture formats a camera offers (empty for a microphone or a
    // source that takes any size).
    QList<VideoMode> modes() const { return m_modes; }

    // A new source element for this device (floating reference), or null.
    _GstElement *createSource(QString *error = nullptr) const;

private:
    friend QList<CaptureDevice> listCaptureDevices(Kind kind);
    friend CaptureDevice testCaptureDevice(Kind kind, int number);

    QString m_name;
    Kind m_kind = Kind::Video;
    QList<VideoMode> m_modes;
    std::shared_ptr<_GstDevice> m_device; // null for a test source
    bool m_test = false;
    QString m_testPattern; // videotestsrc pattern of a test camera
};

// The test seam: how many test cameras and microphones the device lists hold
// in place of the machine's devices.
struct TestCaptureDevices
{
    int cameras = 2;
    int microphones = 1;
};
// nullopt: the machine's devices (the default).
void setTestCaptureDevices(std::optional<TestCaptureDevices> devices);

// The cameras (Video/Source) or microphones (Audio/Source) present now, or
// the test sources when the seam is set: test camera n shows a videotestsrc
// pattern, the test microphone an audiotestsrc tone.
QList<CaptureDevice> listCaptureDevices(CaptureDevice::Kind kind);
// A test source: camera 1 or 2, or a microphone.
CaptureDevice testCaptureDevice(CaptureDevice::Kind kind, int number = 1);
