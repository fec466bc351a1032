#include "findchild.h"
#include "keyinput.h"
#include "mediaprobe.h"
#include "testhome.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/ui/shellopen.h"
#include "subjects/capturepipeline.h"
#include "subjects/ui/recordingwindow.h"
#include "subjects/ui/recordingwindowpanel.h"
#include "subjects/ui/recordingwindowsettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Waits while the pipelines run, the window's timers delivering frames.
void runFor(int ms)
{
    QTest::qWait(ms);
}

struct LylxRow
{
    QString ajbh, ajmc, kssj, jssj, lxwj;
};

class RecordingWindowTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        QString error;
        ASSERT_TRUE(openProgramDatabase(*m_session, &error)) << qPrintable(error);
        setTestCaptureDevices(TestCaptureDevices{});
        m_parts = {u"关于与张三'核实情况的笔录"_s, u"张三"_s, u"1"_s};
    }
    void TearDown() override
    {
        m_window.reset();
        setTestCaptureDevices(std::nullopt);
        setShellOpenHandler({});
        TestHome::TearDown();
    }

    RecordingWindow *openWindow()
    {
        m_window = std::make_unique<RecordingWindow>(
            *m_session, RecordingTarget{m_transcriptNo, m_parts.transcriptName}, [this] { return m_parts; });
        m_window->show();
        return m_window.get();
    }
    QPushButton *button(const QString &name) const { return findControl<QPushButton>(m_window.get(), name); }
    void click(const QString &name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    QList<LylxRow> rows() const
    {
        QList<LylxRow> out;
        QSqlQuery q(m_session->database());
        EXPECT_TRUE(q.exec(u"select AJBH, AJMC, KSSJ, JSSJ, LXWJ from THXX_LYLX order by id"_s));
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString()});
        return out;
    }
    QString folder() const { return path(u"视频照片"_s); }

    QString m_transcriptNo = u"320100202612150001"_s;
    RecordingNameParts m_parts;
    std::unique_ptr<RecordingWindow> m_window;
};

TEST_F(RecordingWindowTest, BothCamerasRecordAtOnceAndEachRowNamesItsOwnPlayableFile)
{
    openWindow();
    click(u"btnRecord1"_s);
    click(u"btnRecord2"_s);
    EXPECT_EQ(button(u"btnRecord1"_s)->text(), u"停止录像"_s);
    EXPECT_EQ(button(u"btnRecord2"_s)->text(), u"停止录像"_s);
    EXPECT_TRUE(button(u"btnStill1"_s)->isEnabled());
    runFor(2500);
    // On a busy machine the pipelines start recording late: each holds two
    // seconds of encoded frames before the recordings are stopped.
    for (int camera = 1; camera <= 2; ++camera) {
        CameraPipeline *pipe = m_window->panel(camera)->pipeline();
        const VideoMode mode = pipe->videoMode();
        const quint64 twoSeconds = mode.fpsNumerator > 0 ? 2 * mode.fpsNumerator / mode.fpsDenominator : 60;
        EXPECT_TRUE(QTest::qWaitFor([&] { return pipe->counters().encodedFrames >= twoSeconds; }, 20000)) << camera;
    }
    click(u"btnRecord1"_s);
    click(u"btnRecord2"_s);
    EXPECT_EQ(button(u"btnRecord1"_s)->text(), u"开始录像"_s);
    EXPECT_FALSE(button(u"btnStill2"_s)->isEnabled());
    EXPECT_TRUE(m_messages.texts().isEmpty()) << qPrintable(m_messages.texts().join(u'\n'));

    // The quote in the transcript name goes in as it is.
    const QList<LylxRow> stored = rows();
    ASSERT_EQ(stored.size(), 2);
    const QRegularExpression time(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"_s);
    for (int camera = 1; camera <= 2; ++camera) {
        const LylxRow &row = stored.at(camera - 1);
        EXPECT_EQ(row.ajbh, m_transcriptNo);
        EXPECT_EQ(row.ajmc, m_parts.transcriptName);
        EXPECT_TRUE(time.match(row.kssj).hasMatch()) << qPrintable(row.kssj);
        EXPECT_TRUE(time.match(row.jssj).hasMatch()) << qPrintable(row.jssj);
        EXPECT_LE(row.kssj, row.jssj);
        const QRegularExpression name(u"^视频"_s + QString::number(camera) +
                                      u"_关于与张三'核实情况的笔录\\(张三\\)第1次谈话录像\\d{14}\\.mkv$"_s);
        const QFileInfo file(row.lxwj);
        EXPECT_EQ(file.absolutePath(), QDir(folder()).absolutePath());
        EXPECT_TRUE(name.match(file.fileName()).hasMatch()) << qPrintable(row.lxwj);

        const MediaProbe probe = probeMedia(row.lxwj);
        ASSERT_TRUE(probe.ok) << qPrintable(row.lxwj + u": "_s + probe.error);
        EXPECT_EQ(probe.container, u"video/x-matroska"_s);
        EXPECT_EQ(probe.videoStreams, 1);
        EXPECT_EQ(probe.audioStreams, 1);
        EXPECT_GE(probe.seconds, 1.5) << camera;
        EXPECT_LT(probe.seconds, 6.0) << camera;
        EXPECT_GE(playedSeconds(row.lxwj), 1.5) << camera;
    }
}

// The number of pixels that differ clearly between two regions of a frame.
int differingPixels(const QImage &frame, const QRect &a, const QRect &b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = frame.pixelColor(a.x() + x, a.y() + y);
            const QColor q = frame.pixelColor(b.x() + x, b.y() + y);
            if (qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue()) > 90)
                ++differing;
        }
    return differing;
}

TEST_F(RecordingWindowTest, KeyboardPreviewShowsTheNameAndTimeAndStillIsNamedForTheSecondTalk)
{
    m_parts.talkCount = u"2"_s;
    Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5)));
    openWindow();
    ASSERT_TRUE(showActive(m_window.get()));
    // Camera 2 by keyboard: its device choice, then Tab to "预览" and Space.
    auto *video = findControl<QComboBox>(m_window.get(), u"cmbVideoDevice2"_s);
    video->setFocus();
    QTest::keyClick(video, Qt::Key_Up); // the first test camera
    EXPECT_EQ(video->currentText(), u"测试摄像头1"_s);
    QWidget *w = video;
    while (w && w->objectName() != u"btnPreview2"_s) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        w = QApplication::focusWidget();
        if (w == video)
            break;
    }
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->objectName(), u"btnPreview2"_s);
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(button(u"btnPreview2"_s)->text(), u"停止预览"_s);
    EXPECT_TRUE(button(u"btnStill2"_s)->isEnabled());
    CameraPipeline *pipe = m_window->panel(2)->pipeline();
    ASSERT_TRUE(QTest::qWaitFor([pipe] { return !pipe->lastFrame().isNull(); }, 5000));
    runFor(300);

    // The name and the running time are burnt in at the top left: there the
    // picture differs from the same bars further down.
    const QImage frame = pipe->lastFrame();
    EXPECT_EQ(frame.size(), QSize(768, 576));
    EXPECT_GT(differingPixels(frame, QRect(15, 15, 300, 40), QRect(15, 200, 300, 40)), 300);
    EXPECT_FALSE(m_window->panel(2)->view()->frame().isNull());

    QTest::keyClick(button(u"btnStill2"_s), Qt::Key_Space);
    EXPECT_EQ(m_messages.lastText(), u"截图成功"_s);
    ASSERT_FALSE(m_messages.shown().isEmpty());
    EXPECT_EQ(m_messages.shown().back().caption, u"提示"_s);
    const QString still =
        QDir(folder()).filePath(u"视频2_关于与张三'核实情况的笔录(张三)第2次谈话照片20261215093005.jpg"_s);
    EXPECT_TRUE(QFile::exists(still)) << qPrintable(QDir(folder()).entryList().join(u' '));
    EXPECT_EQ(QImage(still).size(), QSize(768, 576));

    QTest::keyClick(button(u"btnPreview2"_s), Qt::Key_Space);
    EXPECT_EQ(button(u"btnPreview2"_s)->text(), u"预览"_s);
    EXPECT_FALSE(button(u"btnStill2"_s)->isEnabled());
    EXPECT_FALSE(pipe->isPreviewing());
    Clock::reset();
}

TEST_F(RecordingWindowTest, RecordingWhilePreviewingThenClosingWritesNoRow)
{
    openWindow();
    click(u"btnPreview1"_s);
    EXPECT_EQ(button(u"btnPreview1"_s)->text(), u"停止预览"_s);
    click(u"btnRecord1"_s);
    EXPECT_EQ(button(u"btnPreview1"_s)->text(), u"预览"_s);
    EXPECT_EQ(button(u"btnRecord1"_s)->text(), u"停止录像"_s);
    EXPECT_TRUE(m_window->panel(1)->pipeline()->isRecording());
    runFor(1200);
    const QString file = m_window->panel(1)->pipeline()->recordingFile();
    click(u"btnExit"_s);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_FALSE(m_window->panel(1)->pipeline()->isRecording());
    EXPECT_TRUE(rows().isEmpty());
    // The file itself is closed properly and kept.
    const MediaProbe probe = probeMedia(file);
    EXPECT_TRUE(probe.ok) << qPrintable(probe.error);
    EXPECT_EQ(probe.videoStreams, 1);
}

TEST_F(RecordingWindowTest, FailedInsertKeepsTheFileAndShowsItsPath)
{
    openWindow();
    ASSERT_TRUE(Db::exec(m_session->database(), u"alter table THXX_LYLX rename to lylx_gone"_s));
    click(u"btnRecord1"_s);
    runFor(800);
    const QString file = m_window->panel(1)->pipeline()->recordingFile();
    click(u"btnRecord1"_s);
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(u"连接服务器失败，错误原因："_s));
    EXPECT_TRUE(m_messages.lastText().contains(QDir::toNativeSeparators(file))) << qPrintable(m_messages.lastText());
    EXPECT_TRUE(QFile::exists(file));
    // After camera 1 the window stays; after camera 2 it closes.
    EXPECT_TRUE(m_window->isVisible());
    click(u"btnRecord2"_s);
    runFor(800);
    click(u"btnRecord2"_s);
    EXPECT_EQ(m_messages.texts().size(), 2);
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(RecordingWindowTest, ACameraLostWhileRecordingKeepsAndEntersWhatWasRecorded)
{
    openWindow();
    click(u"btnRecord1"_s);
    runFor(1500);
    CameraPipeline *pipe = m_window->panel(1)->pipeline();
    const QString file = pipe->recordingFile();
    pipe->simulateSourceFailure(u"设备已断开"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->isVisible(); }, 10000));
    EXPECT_FALSE(pipe->isRecording());
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_EQ(m_messages.lastText(), u"连接服务器失败，错误原因：设备已断开"_s);
    const QList<LylxRow> stored = rows();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().lxwj, file);
    EXPECT_GE(playedSeconds(file), 0.5);
}

TEST_F(RecordingWindowTest, WithoutCameraOrMicrophoneTheButtonsSayWhatIsMissing)
{
    struct Case
    {
        int cameras, microphones;
        const char *focus; // where "预览" sends the focus
        QString hint;
    };
    for (const Case &c :
         {Case{0, 0, "cmbVideoDevice1", u"未检测到摄像头"_s}, Case{1, 0, "cmbAudioDevice1", u"未检测到麦克风"_s}}) {
        setTestCaptureDevices(TestCaptureDevices{c.cameras, c.microphones});
        openWindow();
        ASSERT_TRUE(showActive(m_window.get()));
        auto *video = findControl<QComboBox>(m_window.get(), u"cmbVideoDevice1"_s);
        EXPECT_EQ(video->currentText(), c.cameras == 0 ? u"请选择..."_s : u"测试摄像头1"_s);
        EXPECT_EQ(findControl<QComboBox>(m_window.get(), u"cmbAudioDevice1"_s)->currentText(), u"请选择..."_s);
        EXPECT_EQ(findControl<QComboBox>(m_window.get(), u"cmbVideoDevice2"_s)->currentText(), u"请选择..."_s);
        for (const QString &b : {u"btnPreview1"_s, u"btnRecord1"_s}) {
            click(b);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
            EXPECT_EQ(findControl<QLabel>(m_window.get(), u"lblHint1"_s)->text(), c.hint);
            EXPECT_EQ(button(b)->toolTip(), c.hint);
        }
        EXPECT_FALSE(m_window->panel(1)->pipeline()->isPreviewing());
        EXPECT_FALSE(m_window->panel(1)->pipeline()->isRecording());
        EXPECT_FALSE(button(u"btnStill1"_s)->isEnabled());
        EXPECT_TRUE(m_messages.texts().isEmpty());
        EXPECT_TRUE(m_window->isVisible());
        m_window.reset();
    }
}

TEST_F(RecordingWindowTest, MinimiseShowsBothPicturesSmallAtTheTopLeftAndMaximiseBringsTheFullWindowBack)
{
    openWindow();
    EXPECT_EQ(m_window->size(), QSize(854, 518));
    m_window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->isCompact(); }, 2000));
    QApplication::processEvents();
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(m_window->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(m_window->size(), QSize(342, 173));
    EXPECT_EQ(m_window->pos(), QPoint(1, 0));
    for (int c = 1; c <= 2; ++c) {
        EXPECT_TRUE(m_window->panel(c)->view()->isVisible());
        EXPECT_EQ(m_window->panel(c)->view()->size(), QSize(168, 140));
        EXPECT_FALSE(m_window->panel(c)->videoChoice()->isVisible());
        EXPECT_FALSE(m_window->panel(c)->recordButton()->isVisible());
    }
    EXPECT_FALSE(button(u"btnExit"_s)->isVisible());

    m_window->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->isCompact(); }, 2000));
    QApplication::processEvents();
    EXPECT_EQ(m_window->size(), QSize(854, 518));
    for (int c = 1; c <= 2; ++c) {
        EXPECT_EQ(m_window->panel(c)->view()->size(), QSize(426, 370));
        EXPECT_TRUE(m_window->panel(c)->videoChoice()->isVisible());
    }
    EXPECT_TRUE(button(u"btnExit"_s)->isVisible());
}

TEST_F(RecordingWindowTest, OnTopWithItsOwnTaskBarButtonAndTheFolderButton)
{
    auto *first = new RecordingWindow(*m_session, {m_transcriptNo, u"甲"_s}, [this] { return m_parts; });
    first->setAttribute(Qt::WA_DeleteOnClose);
    first->show();
    EXPECT_EQ(first->target().transcriptNo, m_transcriptNo);
    EXPECT_EQ(first->parentWidget(), nullptr);
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(first->windowTitle(), u"同步录音录像"_s);

    QStringList opened;
    setShellOpenHandler([&opened](const QString &p) {
        opened << p;
        return true;
    });
    QTest::mouseClick(first->findChild<QPushButton *>(u"btnView"_s), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{folder()});
    EXPECT_TRUE(QDir(folder()).exists());

    // "设置" shows camera 2's formats; the chosen one is used from then on.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<CameraSettingsDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *size = dialog->findChild<QComboBox *>(u"cmbVideoSize"_s);
        size->setCurrentIndex(size->findText(u"640×480"_s));
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    QTest::mouseClick(first->findChild<QPushButton *>(u"btnSettings"_s), Qt::LeftButton);
    EXPECT_EQ(first->panel(2)->pipeline()->videoMode(), (VideoMode{640, 480, 30, 1}));
    EXPECT_EQ(first->panel(1)->pipeline()->videoMode(), (VideoMode{768, 576, 25, 1}));

    QPointer<RecordingWindow> closed(first);
    first->close();
    QTest::qWait(0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
}

TEST(CaptureNames, FileNamesAndNearestMode)
{
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5));
    const RecordingNameParts parts{u" 笔录 "_s, u"李四"_s, u"3"_s};
    EXPECT_EQ(recordingFilePath(u"/p"_s, 1, RecordingKind::Video, parts, at),
              u"/p/视频照片/视频1_笔录(李四)第3次谈话录像20260102030405.mkv"_s);
    EXPECT_EQ(recordingFilePath(u"/p"_s, 2, RecordingKind::Still, {u"a/b"_s, u"c"_s, u"1"_s}, at),
              u"/p/视频照片/视频2_a_b(c)第1次谈话照片20260102030405.jpg"_s);
    EXPECT_EQ(recordingTimeText(at), u"2026-01-02 03:04:05"_s);

    EXPECT_EQ(nearestVideoMode({}), (VideoMode{768, 576, 0, 1}));
    EXPECT_EQ(nearestVideoMode({{640, 480, 30, 1}, {800, 600, 15, 1}, {800, 600, 30, 1}, {1920, 1080, 30, 1}}),
              (VideoMode{800, 600, 30, 1}));
}

TEST(Capture, CountersFollowEveryCameraFrameIntoTheFileAndRestartWithTheNextRecording)
{
    QTemporaryDir dir;
    CameraPipeline pipe;
    pipe.setVideoDevice(testCaptureDevice(CaptureDevice::Kind::Video, 2));
    pipe.setAudioDevice(testCaptureDevice(CaptureDevice::Kind::Audio, 1));
    pipe.setVideoMode({320, 240, 25, 1});
    EXPECT_EQ(pipe.counters().cameraFrames, 0u);

    QString error;
    ASSERT_TRUE(pipe.startRecording(dir.filePath(u"视频2_计数.mkv"_s), &error)) << qPrintable(error);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pipe.counters().cameraFrames >= 30; }, 20000));
    ASSERT_TRUE(pipe.stopRecording());
    // Kept after the stop; the frames in the encoder at the end reach the file.
    const CameraPipeline::Counters first = pipe.counters();
    EXPECT_GE(first.cameraFrames, 30u);
    EXPECT_EQ(first.encodedFrames, first.cameraFrames);
    EXPECT_EQ(first.droppedFrames, 0u);

    ASSERT_TRUE(pipe.startRecording(dir.filePath(u"视频2_计数2.mkv"_s), &error)) << qPrintable(error);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pipe.counters().cameraFrames >= 5; }, 20000));
    ASSERT_TRUE(pipe.stopRecording());
    const CameraPipeline::Counters second = pipe.counters();
    EXPECT_LT(second.cameraFrames, first.cameraFrames);
    EXPECT_EQ(second.encodedFrames, second.cameraFrames);
}

// Run by KilledRecordingStaysPlayable in a child process that is killed
// while it records into QINDRAL_KILL_FILE.
TEST(CaptureChild, DISABLED_RecordsUntilKilled)
{
    const QString file = qEnvironmentVariable("QINDRAL_KILL_FILE");
    ASSERT_FALSE(file.isEmpty());
    setTestCaptureDevices(TestCaptureDevices{});
    CameraPipeline pipe;
    pipe.setVideoDevice(testCaptureDevice(CaptureDevice::Kind::Video, 1));
    pipe.setAudioDevice(testCaptureDevice(CaptureDevice::Kind::Audio, 1));
    pipe.setVideoMode({320, 240, 25, 1});
    pipe.setOverlayText(u"王五"_s);
    QString error;
    ASSERT_TRUE(pipe.startRecording(file, &error)) << qPrintable(error);
    printf("RECORDING\n");
    fflush(stdout);
    QTest::qWait(60000);
}

TEST(Capture, KilledRecordingStaysPlayable)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"视频1_killed.mkv"_s);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QINDRAL_KILL_FILE"_s, file);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter=CaptureChild.DISABLED_RecordsUntilKilled"_s});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += child.readAllStandardOutput();
            return out.contains("RECORDING") || child.state() == QProcess::NotRunning;
        },
        30000));
    ASSERT_TRUE(out.contains("RECORDING")) << out.toStdString() << child.readAllStandardError().toStdString();
    QTest::qWait(3000);
    child.kill(); // SIGKILL: nothing is finished or flushed
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The file has no index and no duration in its header (those are written
    // at the end), but it reads and plays to its last frame.
    const MediaProbe probe = probeMedia(file);
    ASSERT_TRUE(probe.ok) << qPrintable(probe.error);
    EXPECT_EQ(probe.container, u"video/x-matroska"_s);
    EXPECT_EQ(probe.videoStreams, 1);
    EXPECT_EQ(probe.audioStreams, 1);
    EXPECT_GE(playedSeconds(file), 2.0);
}

} // namespace
