#include "findchild.h"
#include "keyinput.h"
#include "mediaprobe.h"
#include "testhome.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/ui/shellopen.h"
#include "modal.h"
#include "subjects/capturepipeline.h"
#include "subjects/ui/recordingwindow.h"
#include "subjects/ui/recordingwindowpanel.h"
#include "subjects/ui/recordingwindowsettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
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

#include <algorithm>
#include <memory>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Waits while the pipelines run, the window's timers delivering frames.
void runFor(int ms)
{
    QTest::qWait(ms);
}

// Stops the recording and waits until its file is closed; the reason it
// ended (empty when the stop ended it).
bool finishRecording(CameraPipeline &pipe, QString *failure = nullptr)
{
    QString reason;
    bool finished = false;
    const QMetaObject::Connection c =
        QObject::connect(&pipe, &CameraPipeline::recordingFinished, [&](const QString &, const QString &r) {
            finished = true;
            reason = r;
        });
    pipe.stopRecording();
    const bool ok = QTest::qWaitFor([&] { return finished; }, 20000);
    QObject::disconnect(c);
    if (failure)
        *failure = reason;
    return ok && reason.isEmpty() && pipe.isIdle();
}

// Runs one disabled test of this program in a child process; false when it
// failed or did not end within timeoutMs (it is killed then).
bool runChildTest(const QString &test, int timeoutMs, QByteArray *output)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter="_s + test});
    if (!child.waitForStarted())
        return false;
    const bool ended = child.waitForFinished(timeoutMs);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
        *output = "(did not end: killed)\n";
    }
    *output += child.readAll();
    return ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

struct LylxRow
{
    QString ajbh, ajmc, kssj, jssj, lxwj;
};

class RecordingWindowTest : public DatabaseTestHome
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseTestHome::SetUp());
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
    // The files are closed in the background; the buttons wait for it.
    EXPECT_FALSE(button(u"btnRecord1"_s)->isEnabled());
    EXPECT_FALSE(button(u"btnStill2"_s)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return rows().size() == 2; }, 20000));
    EXPECT_EQ(button(u"btnRecord1"_s)->text(), u"开始录像"_s);
    EXPECT_TRUE(button(u"btnRecord1"_s)->isEnabled());
    EXPECT_FALSE(button(u"btnStill2"_s)->isEnabled());
    EXPECT_TRUE(m_messages.texts().isEmpty()) << qPrintable(m_messages.texts().join(u'\n'));

    // The quote in the transcript name goes in as it is. The files are closed
    // side by side: the rows come in either order.
    QList<LylxRow> stored = rows();
    std::sort(stored.begin(), stored.end(), [](const LylxRow &a, const LylxRow &b) {
        return QFileInfo(a.lxwj).fileName() < QFileInfo(b.lxwj).fileName();
    });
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

TEST_F(RecordingWindowTest, RecordingWhilePreviewingThenClosingFinishesAndEntersTheRecording)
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
    // The close waits until the file is closed and entered (the program's end
    // asks its windows to close the same way and goes on when they have).
    EXPECT_TRUE(m_window->close());
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_FALSE(m_window->panel(1)->pipeline()->isRecording());
    const QList<LylxRow> stored = rows();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().lxwj, file);
    EXPECT_TRUE(m_messages.texts().isEmpty()) << qPrintable(m_messages.texts().join(u'\n'));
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
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_messages.texts().isEmpty(); }, 20000));
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(u"连接服务器失败，错误原因："_s));
    EXPECT_TRUE(m_messages.lastText().contains(QDir::toNativeSeparators(file))) << qPrintable(m_messages.lastText());
    EXPECT_TRUE(QFile::exists(file));
    // After camera 1 the window stays; after camera 2 it closes.
    EXPECT_TRUE(m_window->isVisible());
    click(u"btnRecord2"_s);
    runFor(800);
    click(u"btnRecord2"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_messages.texts().size() == 2; }, 20000));
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(RecordingWindowTest, ACameraLostWhileRecordingKeepsAndEntersWhatWasRecorded)
{
    openWindow();
    click(u"btnRecord1"_s);
    runFor(1500);
    CameraPipeline *pipe = m_window->panel(1)->pipeline();
    const QString file = pipe->recordingFile();
    pipe->simulateSourceFailure(u"Could not read from resource."_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->isVisible(); }, 10000));
    EXPECT_FALSE(pipe->isRecording());
    ASSERT_EQ(m_messages.texts().size(), 1) << qPrintable(m_messages.texts().join(u'\n'));
    EXPECT_EQ(m_messages.lastText(), u"连接服务器失败，错误原因：摄像头没有送来数据，可能已被拔出或断开"_s
                                     u"（Could not read from resource.）\n已录下的部分已保存并登记："_s +
                                         file);
    const QList<LylxRow> stored = rows();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().lxwj, file);
    EXPECT_GE(playedSeconds(file), 0.5);
}

TEST_F(RecordingWindowTest, OneCameraLostWhileBothRecordEntersBothRecordingsBeforeTheWindowCloses)
{
    openWindow();
    click(u"btnRecord1"_s);
    click(u"btnRecord2"_s);
    CameraPipeline *lost = m_window->panel(1)->pipeline();
    CameraPipeline *healthy = m_window->panel(2)->pipeline();
    ASSERT_TRUE(QTest::qWaitFor([&] { return healthy->counters().encodedFrames >= 30; }, 20000));
    const QString lostFile = lost->recordingFile();
    const QString healthyFile = healthy->recordingFile();
    lost->simulateSourceFailure(u"Could not read from resource."_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->isVisible(); }, 20000));
    EXPECT_TRUE(healthy->isIdle());
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(u"连接服务器失败，错误原因：摄像头没有送来数据"_s));
    QStringList files;
    for (const LylxRow &row : rows())
        files << row.lxwj;
    files.sort();
    EXPECT_EQ(files, (QStringList{lostFile, healthyFile}));
    // The healthy camera's file was ended properly: it plays to its end.
    const MediaProbe probe = probeMedia(healthyFile);
    ASSERT_TRUE(probe.ok) << qPrintable(probe.error);
    EXPECT_GE(probe.seconds, 1.0);
}

// Run by AFullDiskEndsTheRecordingEntersItAndSaysWhy in a child process whose
// files may not grow beyond a limit set while it records (RLIMIT_FSIZE: the
// write fails as on a full disk).
TEST_F(RecordingWindowTest, DISABLED_RecordsOntoAFullDisk)
{
    // An SQLite database file is not written again: its log starts empty.
    if (m_session->database().driverName() == u"QSQLITE"_s) {
        ASSERT_TRUE(Db::exec(m_session->database(), u"pragma wal_checkpoint(truncate)"_s));
    }
    signal(SIGXFSZ, SIG_IGN);
    openWindow();
    click(u"btnRecord1"_s);
    CameraPipeline *pipe = m_window->panel(1)->pipeline();
    const QString file = pipe->recordingFile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(file).size() >= 256 * 1024; }, 30000));
    const rlim_t limit = rlim_t(QFileInfo(file).size() + 64 * 1024);
    const rlimit fsize{limit, limit};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &fsize), 0);
    // The user interface keeps running while the file fills up.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->isVisible(); }, 60000));
    ASSERT_EQ(m_messages.texts().size(), 1);
    // GStreamer's own text of the failed write follows the reason.
    EXPECT_TRUE(m_messages.lastText().startsWith(
        u"连接服务器失败，错误原因：录像文件无法继续写入（磁盘已满或文件超出允许的大小）（"_s))
        << qPrintable(m_messages.lastText());
    EXPECT_TRUE(m_messages.lastText().endsWith(u"）\n已录下的部分已保存并登记："_s + file));
    const QList<LylxRow> stored = rows();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().lxwj, file);
    EXPECT_GE(QFileInfo(file).size(), qint64(limit) - 4096);
    EXPECT_GE(playedSeconds(file), 0.5);
    printf("FULL DISK DONE\n");
}

TEST(RecordingFullDisk, AFullDiskEndsTheRecordingEntersItAndSaysWhy)
{
    QByteArray out;
    EXPECT_TRUE(runChildTest(u"RecordingWindowTest.DISABLED_RecordsOntoAFullDisk"_s, 120000, &out))
        << out.toStdString();
    EXPECT_TRUE(out.contains("FULL DISK DONE")) << out.toStdString();
}

TEST_F(RecordingWindowTest, RecordingsLeftWithoutARowAreOfferedForTheTalkWhenTheWindowOpens)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    auto put = [this](const QString &name) {
        QFile f(QDir(folder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("matroska");
    };
    const QString prefix = u"_关于与张三'核实情况的笔录(张三)第1次谈话录像"_s;
    put(u"视频1"_s + prefix + u"20261215093005.mkv"_s);                             // left by a killed program
    put(u"视频2"_s + prefix + u"20261215093006.mkv"_s);                             // the other camera
    put(u"视频1"_s + prefix + u"20261215080000.mkv"_s);                             // entered (from another folder)
    put(u"视频1_关于与张三'核实情况的笔录(张三)第2次谈话录像20261215093005.mkv"_s); // another talk
    put(u"视频1"_s + prefix + u"2026121509300.mkv"_s);                              // no time stamp
    put(u"视频1_关于与张三'核实情况的笔录(张三)第1次谈话照片20261215093005.jpg"_s); // a still picture
    ASSERT_TRUE(Db::exec(m_session->database(),
                         u"insert into THXX_LYLX(AJBH,AJMC,KSSJ,JSSJ,LXWJ) values('x','x','','',?)"_s,
                         {QVariant(u"/elsewhere/视频照片/视频1"_s + prefix + u"20261215080000.mkv"_s)}));

    m_messages.queueAnswer(MsgResult::No);
    openWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_messages.texts().isEmpty(); }, 10000));
    const MessageRequest asked = m_messages.shown().back();
    EXPECT_EQ(asked.buttons, MsgButtons::YesNo);
    EXPECT_TRUE(asked.text.startsWith(u"视频照片中有2个本笔录的录像文件没有登记"_s)) << qPrintable(asked.text);
    EXPECT_TRUE(asked.text.contains(u"视频2"_s + prefix + u"20261215093006.mkv"_s));
    EXPECT_FALSE(asked.text.contains(u"第2次"_s));
    EXPECT_EQ(rows().size(), 1); // declined: nothing entered
    m_window.reset();

    m_messages.clear();
    openWindow(); // asked again; the default answer is Yes
    ASSERT_TRUE(QTest::qWaitFor([this] { return rows().size() == 3; }, 10000));
    const QList<LylxRow> stored = rows();
    EXPECT_EQ(stored.at(1).ajbh, m_transcriptNo);
    EXPECT_EQ(stored.at(1).ajmc, m_parts.transcriptName);
    EXPECT_EQ(stored.at(1).kssj, u"2026-12-15 09:30:05"_s);
    EXPECT_EQ(QFileInfo(stored.at(1).lxwj).fileName(), u"视频1"_s + prefix + u"20261215093005.mkv"_s);
    EXPECT_EQ(QFileInfo(stored.at(2).lxwj).fileName(), u"视频2"_s + prefix + u"20261215093006.mkv"_s);
    EXPECT_GE(stored.at(1).jssj, stored.at(1).kssj);
    m_window.reset();

    m_messages.clear();
    openWindow();
    QTest::qWait(50);
    EXPECT_TRUE(m_messages.texts().isEmpty()) << qPrintable(m_messages.texts().join(u'\n'));
}

TEST_F(RecordingWindowTest, WithoutCameraOrMicrophoneTheButtonsSayWhatToConnectAndFindOnePluggedInLater)
{
    struct Case
    {
        int cameras, microphones;
        const char *focus; // where "预览" sends the focus
        QString hint;
        QString message;
    };
    for (const Case &c : {Case{0, 0, "cmbVideoDevice1", u"未检测到摄像头"_s, noCameraMessage()},
                          Case{1, 0, "cmbAudioDevice1", u"未检测到麦克风"_s, noMicrophoneMessage()}}) {
        setTestCaptureDevices(TestCaptureDevices{c.cameras, c.microphones});
        openWindow();
        ASSERT_TRUE(showActive(m_window.get()));
        auto *video = findControl<QComboBox>(m_window.get(), u"cmbVideoDevice1"_s);
        EXPECT_EQ(video->currentText(), c.cameras == 0 ? u"请选择..."_s : u"测试摄像头1"_s);
        EXPECT_EQ(findControl<QComboBox>(m_window.get(), u"cmbAudioDevice1"_s)->currentText(), u"请选择..."_s);
        EXPECT_EQ(findControl<QComboBox>(m_window.get(), u"cmbVideoDevice2"_s)->currentText(), u"请选择..."_s);
        for (const QString &b : {u"btnPreview1"_s, u"btnRecord1"_s}) {
            m_messages.clear();
            click(b);
            EXPECT_EQ(m_messages.texts(), QStringList{c.message}) << qPrintable(b);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
            EXPECT_EQ(findControl<QLabel>(m_window.get(), u"lblHint1"_s)->text(), c.hint);
            EXPECT_EQ(button(b)->toolTip(), c.hint);
        }
        // "设置" belongs to camera 2: without any camera it says so; with one
        // camera, camera 2 has only to be chosen.
        m_messages.clear();
        click(u"btnSettings"_s);
        EXPECT_EQ(m_messages.texts(), c.cameras == 0 ? QStringList{noCameraMessage()} : QStringList{});
        EXPECT_EQ(findControl<QLabel>(m_window.get(), u"lblHint2"_s)->text(),
                  c.cameras == 0 ? u"未检测到摄像头"_s : u"请先选择视频设备"_s);
        EXPECT_FALSE(m_window->panel(1)->pipeline()->isPreviewing());
        EXPECT_FALSE(m_window->panel(1)->pipeline()->isRecording());
        EXPECT_FALSE(button(u"btnStill1"_s)->isEnabled());
        EXPECT_TRUE(m_window->isVisible());

        // Plugged in afterwards: the next press finds the devices and previews.
        setTestCaptureDevices(TestCaptureDevices{});
        m_messages.clear();
        click(u"btnPreview1"_s);
        EXPECT_TRUE(m_messages.texts().isEmpty()) << qPrintable(m_messages.texts().join(u'\n'));
        EXPECT_TRUE(m_window->panel(1)->pipeline()->isPreviewing());
        EXPECT_EQ(video->currentText(), u"测试摄像头1"_s);
        EXPECT_TRUE(findControl<QLabel>(m_window.get(), u"lblHint1"_s)->text().isEmpty());
        m_window.reset();
    }
}

TEST_F(RecordingWindowTest, AVeryLongTitleShortensTheFileNameAndRecords)
{
    m_parts.transcriptName = QString(120, u'关'); // 360 bytes in UTF-8
    openWindow();
    click(u"btnRecord1"_s);
    CameraPipeline *pipe = m_window->panel(1)->pipeline();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pipe->counters().encodedFrames >= 10; }, 20000));
    click(u"btnRecord1"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return rows().size() == 1; }, 20000));
    EXPECT_TRUE(m_messages.texts().isEmpty()) << qPrintable(m_messages.texts().join(u'\n'));
    const QFileInfo file(rows().first().lxwj);
    EXPECT_TRUE(file.exists());
    EXPECT_LE(file.fileName().toUtf8().size(), 255);
    EXPECT_TRUE(file.fileName().startsWith(u"视频1_关关关"_s));
    EXPECT_TRUE(QRegularExpression(u"\\(张三\\)第1次谈话录像\\d{14}\\.mkv$"_s).match(file.fileName()).hasMatch())
        << qPrintable(file.fileName());
}

TEST_F(RecordingWindowTest, MinimiseShowsBothPicturesSmallAtTheTopLeftAndMaximiseBringsTheFullWindowBack)
{
    // Under a window manager the window is iconified or maximised first and
    // takes its geometry a moment later; the test runs there too (xcb).
    openWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    EXPECT_EQ(m_window->size(), QSize(854, 518));
    m_window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->isCompact(); }, 10000));
    (void)QTest::qWaitFor([this] { return m_window->size() == QSize(342, 173) && m_window->pos() == QPoint(1, 0); },
                          10000);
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
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->isCompact(); }, 10000));
    (void)QTest::qWaitFor([this] { return m_window->size() == QSize(854, 518); }, 10000);
    EXPECT_FALSE(m_window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(m_window->size(), QSize(854, 518));
    for (int c = 1; c <= 2; ++c) {
        EXPECT_EQ(m_window->panel(c)->view()->size(), QSize(426, 370));
        EXPECT_TRUE(m_window->panel(c)->videoChoice()->isVisible());
    }
    EXPECT_TRUE(button(u"btnExit"_s)->isVisible());

    // The geometry is the window's own: it holds at once, before any event
    // (a window manager takes the size it is given).
    m_window->showCompact();
    EXPECT_EQ(m_window->size(), QSize(342, 173));
    m_window->showFullLayout();
    EXPECT_EQ(m_window->size(), QSize(854, 518));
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
    onNextModal<CameraSettingsDialog>([](CameraSettingsDialog *dialog) {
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

    // A name part that would make the name longer than 255 bytes is shortened,
    // the title first, between characters; the rule still recognises it.
    struct Long
    {
        RecordingNameParts parts;
        QString start, end;
    };
    const QString title(200, u'关');
    const QString emoji = QString(100, u'a') + QString::fromUcs4(U"\U0001F600").repeated(60);
    for (const Long &c :
         {Long{{title, u"李四"_s, u"3"_s}, u"视频2_关关"_s, u"关(李四)第3次谈话录像20260102030405.mkv"_s},
          Long{{emoji, u"李四"_s, u"3"_s}, u"视频2_aaa"_s, u"(李四)第3次谈话录像20260102030405.mkv"_s},
          Long{{u"笔录"_s, title, u"3"_s}, u"视频2_笔录(关关"_s, u"关)第3次谈话录像20260102030405.mkv"_s}}) {
        const QString name = QFileInfo(recordingFilePath(u"/p"_s, 2, RecordingKind::Video, c.parts, at)).fileName();
        EXPECT_LE(name.toUtf8().size(), kMaxFileNameBytes) << qPrintable(name);
        EXPECT_GE(name.toUtf8().size(), kMaxFileNameBytes - 3) << qPrintable(name);
        EXPECT_TRUE(name.startsWith(c.start)) << qPrintable(name);
        EXPECT_TRUE(name.endsWith(c.end)) << qPrintable(name);
        EXPECT_FALSE(name.contains(QChar(QChar::ReplacementCharacter)));
        EXPECT_TRUE(name.isValidUtf16());
        QDateTime stamp;
        EXPECT_TRUE(isRecordingOf(name, c.parts, &stamp));
        EXPECT_EQ(stamp, at);
    }
    EXPECT_FALSE(isRecordingOf(u"视频3_笔录(李四)第3次谈话录像20260102030405.mkv"_s, parts));
    EXPECT_TRUE(isRecordingOf(u"视频1_笔录(李四)第3次谈话录像20260102030405.mkv"_s, parts));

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
    ASSERT_TRUE(finishRecording(pipe));
    // Kept after the stop; the frames in the encoder at the end reach the file.
    const CameraPipeline::Counters first = pipe.counters();
    EXPECT_GE(first.cameraFrames, 30u);
    EXPECT_EQ(first.encodedFrames, first.cameraFrames);
    EXPECT_EQ(first.droppedFrames, 0u);

    ASSERT_TRUE(pipe.startRecording(dir.filePath(u"视频2_计数2.mkv"_s), &error)) << qPrintable(error);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pipe.counters().cameraFrames >= 5; }, 20000));
    ASSERT_TRUE(finishRecording(pipe));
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

// Run by AFileThatStopsTakingDataNeverHoldsTheCaller in a child process: the
// recording goes into a pipe that nobody reads, so that the writing thread
// waits for good, as on a disk that hangs.
TEST(CaptureChild, DISABLED_RecordsIntoAStuckFile)
{
    signal(SIGPIPE, SIG_IGN);
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(u"视频1_stuck.mkv"_s));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    const int reader = open(fifo.constData(), O_RDONLY | O_NONBLOCK); // never read
    ASSERT_GE(reader, 0);
    CameraPipeline pipe;
    pipe.setVideoDevice(testCaptureDevice(CaptureDevice::Kind::Video, 2));
    pipe.setAudioDevice(testCaptureDevice(CaptureDevice::Kind::Audio, 1));
    pipe.setVideoMode({320, 240, 25, 1});
    QString error;
    ASSERT_TRUE(pipe.startRecording(QFile::decodeName(fifo), &error)) << qPrintable(error);
    // The pipe's buffer is full within a second; then the writing thread waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pipe.counters().encodedFrames >= 10; }, 20000));
    QTest::qWait(1500);
    bool finished = false;
    QObject::connect(&pipe, &CameraPipeline::recordingFinished, [&finished] { finished = true; });
    QElapsedTimer returned;
    returned.start();
    pipe.stopRecording(1000);
    EXPECT_TRUE(pipe.isFinishing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 20000));
    EXPECT_TRUE(pipe.isIdle());
    // A new recording can start at once.
    ASSERT_TRUE(pipe.startRecording(dir.filePath(u"视频1_next.mkv"_s), &error)) << qPrintable(error);
    pipe.abort();
    printf("STUCK FILE DONE\n");
    fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0); // the stuck thread is left behind
}

TEST(Capture, AFileThatStopsTakingDataNeverHoldsTheCaller)
{
    QByteArray out;
    EXPECT_TRUE(runChildTest(u"CaptureChild.DISABLED_RecordsIntoAStuckFile"_s, 60000, &out)) << out.toStdString();
    EXPECT_TRUE(out.contains("STUCK FILE DONE")) << out.toStdString();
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
