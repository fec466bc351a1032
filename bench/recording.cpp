// Recording of one camera and of two cameras at once through the program's own
// capture pipeline, with the test sources (a live 768×576 picture at 25 frames
// per second and a live tone) in place of the devices:
//
//     build/bench/bench_recording [--seconds 60]
//
// For each case it prints the CPU share of the process (user + system time
// over wall time, in % of one core, preview frames collected as the window
// does), the frames the cameras delivered against the frames due since their
// first one, the frames encoded, the frames reported dropped by the pipeline
// (QoS messages), the frames lost in all (due minus encoded) and the size of
// each file. The goal: two cameras below one core, nothing dropped or lost.
#include "subjects/capturedevices.h"
#include "subjects/capturepipeline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFps = 25;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int parseSeconds(const QStringList &args)
{
    for (qsizetype i = 1; i + 1 < args.size(); ++i)
        if (args[i] == u"--seconds")
            return qMax(1, args[i + 1].toInt());
    return 60;
}

// Records from the given number of cameras at once for the given time.
// False when a recording could not start or did not end properly.
using Pipes = std::vector<std::unique_ptr<CameraPipeline>>;

// One pipeline per camera, on the test devices; a failure of any is kept in failure.
Pipes makePipes(int cameras, QString &failure)
{
    Pipes pipes;
    for (int n = 1; n <= cameras; ++n) {
        auto pipe = std::make_unique<CameraPipeline>();
        pipe->setVideoDevice(testCaptureDevice(CaptureDevice::Kind::Video, n));
        pipe->setAudioDevice(testCaptureDevice(CaptureDevice::Kind::Audio, 1));
        pipe->setVideoMode({kWantedVideoWidth, kWantedVideoHeight, kFps, 1});
        pipe->setOverlayText(u"张三"_s);
        QObject::connect(pipe.get(), &CameraPipeline::failed, pipe.get(),
                         [&failure](const QString &reason) { failure = reason; });
        pipes.push_back(std::move(pipe));
    }
    return pipes;
}

// The frames of each camera against those due in the seconds recorded, and its file.
void printFrames(const Pipes &pipes, double recorded)
{
    const auto due = quint64(recorded * kFps) + 1;
    for (size_t n = 1; n <= pipes.size(); ++n) {
        const CameraPipeline &pipe = *pipes[n - 1];
        const CameraPipeline::Counters c = pipe.counters();
        // A camera that started before the other is a frame or two ahead of the due count.
        const qint64 lost = qMax<qint64>(0, qint64(due) - qint64(c.encodedFrames));
        std::printf("  camera %d: frames due %llu, from camera %llu, encoded %llu, dropped (QoS) %llu, lost %lld, "
                    "file %.1f MB (%.0f kbit/s)\n",
                    int(n), static_cast<unsigned long long>(due), static_cast<unsigned long long>(c.cameraFrames),
                    static_cast<unsigned long long>(c.encodedFrames), static_cast<unsigned long long>(c.droppedFrames),
                    static_cast<long long>(lost), double(QFileInfo(pipe.recordingFile()).size()) / 1048576.0,
                    double(QFileInfo(pipe.recordingFile()).size()) * 8.0 / 1000.0 / recorded);
    }
}

bool runCase(int cameras, int seconds, const QString &folder)
{
    QString failure;
    const Pipes pipes = makePipes(cameras, failure);

    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    for (int n = 1; n <= cameras; ++n) {
        QString error;
        if (!pipes[n - 1]->startRecording(folder + u"/视频%1_%2路.mkv"_s.arg(n).arg(cameras), &error)) {
            std::fprintf(stderr, "camera %d does not record: %s\n", n, qPrintable(error));
            return false;
        }
    }
    // The frames are due from the moment every camera delivers its first one
    // (the start of a pipeline takes a few hundred milliseconds).
    QEventLoop loop;
    QTimer started;
    QElapsedTimer running;
    QObject::connect(&started, &QTimer::timeout, &loop, [&] {
        for (const auto &pipe : pipes)
            if (pipe->counters().cameraFrames == 0)
                return;
        started.stop();
        running.start();
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    });
    started.start(5);
    loop.exec();
    const double recorded = double(running.nsecsElapsed()) / 1e9;
    bool ok = failure.isEmpty();
    for (auto &pipe : pipes) {
        pipe->poll();
        QObject::connect(pipe.get(), &CameraPipeline::recordingFinished, pipe.get(),
                         [&failure](const QString &, const QString &reason) {
                             if (!reason.isEmpty())
                                 failure = reason;
                         });
        pipe->stopRecording();
    }
    // The files are closed in GStreamer's threads; the timers report it.
    QTimer finishing;
    QObject::connect(&finishing, &QTimer::timeout, &loop, [&] {
        for (const auto &pipe : pipes)
            if (!pipe->isIdle())
                return;
        loop.quit();
    });
    finishing.start(5);
    loop.exec();
    ok = ok && failure.isEmpty();
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    if (!failure.isEmpty())
        std::fprintf(stderr, "the pipeline failed: %s\n", qPrintable(failure));

    std::printf("%d camera%s, %.1f s: CPU %.0f%% of one core (%.1f s user+sys in %.1f s)\n", cameras,
                cameras > 1 ? "s" : "", recorded, 100.0 * cpu / elapsed, cpu, elapsed);
    printFrames(pipes, recorded);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = parseSeconds(app.arguments());
    QString error;
    if (!ensureGstreamer(&error)) {
        std::fprintf(stderr, "GStreamer: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir work;
    bool ok = true;
    for (int cameras = 1; cameras <= 2; ++cameras)
        ok = runCase(cameras, seconds, work.path()) && ok;
    return ok ? 0 : 1;
}
