#include "subjects/ui/recordingwindow.h"

#include "core/clock.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/shellopen.h"
#include "subjects/capturepipeline.h"
#include "subjects/ui/recordingwindowpanel.h"
#include "subjects/ui/recordingwindowsettings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize kFullSize(854, 518);
constexpr QSize kCompactSize(342, 173);

} // namespace

RecordingWindow::RecordingWindow(Session &session, const RecordingTarget &target, NameSource names, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                          Qt::WindowTitleHint),
      m_session(session), m_target{target.transcriptNo, target.transcriptName.trimmed()}, m_names(std::move(names))
{
    setObjectName(u"TfVideoGrabber"_s);
    setWindowTitle(u"同步录音录像"_s);

    QString gstError;
    const bool gstOk = ensureGstreamer(&gstError);
    const QList<CaptureDevice> cameras =
        gstOk ? listCaptureDevices(CaptureDevice::Kind::Video) : QList<CaptureDevice>();
    const QList<CaptureDevice> microphones =
        gstOk ? listCaptureDevices(CaptureDevice::Kind::Audio) : QList<CaptureDevice>();
    const QString subject = m_names ? m_names().subjectName.trimmed() : QString();

    auto *pictures = new QHBoxLayout;
    pictures->setContentsMargins(0, 0, 0, 0);
    pictures->setSpacing(1);
    for (int c = 1; c <= 2; ++c) {
        auto *p = new CameraPanel(c, cameras, microphones, this);
        p->pipeline()->setOverlayText(subject);
        if (!gstOk)
            p->setHint(u"视频组件不可用："_s + gstError);
        connect(p->previewButton(), &QPushButton::clicked, this, [this, p] { togglePreview(p); });
        connect(p->recordButton(), &QPushButton::clicked, this, [this, p] { toggleRecording(p); });
        connect(p->stillButton(), &QPushButton::clicked, this, [this, p] { takeStill(p); });
        connect(p->pipeline(), &CameraPipeline::failed, this, [this, p](const QString &r) { cameraFailed(p, r); });
        pictures->addWidget(p, 0, Qt::AlignTop);
        m_panels[c - 1] = p;
    }

    m_sharedButtons = new QWidget(this);
    auto *shared = new QHBoxLayout(m_sharedButtons);
    shared->setContentsMargins(4, 0, 4, 2);
    auto *settings = new QPushButton(u"设置"_s, m_sharedButtons);
    settings->setObjectName(u"btnSettings"_s);
    auto *view = new QPushButton(u"查看"_s, m_sharedButtons);
    view->setObjectName(u"btnView"_s);
    auto *exit = new QPushButton(u"退出(&X)"_s, m_sharedButtons);
    exit->setObjectName(u"btnExit"_s);
    shared->addStretch(1);
    for (QPushButton *b : {settings, view, exit})
        shared->addWidget(b);
    connect(settings, &QPushButton::clicked, this, &RecordingWindow::showSettings);
    connect(view, &QPushButton::clicked, this, &RecordingWindow::openFolder);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(pictures);
    column->addStretch(1);
    column->addWidget(m_sharedButtons);
    resize(kFullSize);
}

RecordingWindow::~RecordingWindow()
{
    for (CameraPanel *p : m_panels)
        p->pipeline()->stop();
}

QString RecordingWindow::folder() const
{
    return recordingFolder(m_session.paths.programFolder);
}

void RecordingWindow::togglePreview(CameraPanel *panel)
{
    CameraPipeline *pipe = panel->pipeline();
    if (pipe->isPreviewing()) {
        pipe->stopPreview();
        panel->showIdle();
        return;
    }
    if (!panel->requireDevices())
        return;
    if (pipe->isRecording())
        return; // the recording shows its picture already
    QString error;
    if (!pipe->startPreview(&error))
        return failAndClose(error);
    panel->showPreviewing();
}

void RecordingWindow::toggleRecording(CameraPanel *panel)
{
    if (panel->pipeline()->isRecording())
        stopRecording(panel);
    else
        startRecording(panel);
}

void RecordingWindow::startRecording(CameraPanel *panel)
{
    if (!panel->requireDevices())
        return;
    const QDateTime now = Clock::now();
    const RecordingNameParts parts = m_names ? m_names() : RecordingNameParts{};
    const QString file =
        recordingFilePath(m_session.paths.programFolder, panel->camera(), RecordingKind::Video, parts, now);
    QDir().mkpath(folder());
    QString error;
    if (!panel->pipeline()->startRecording(file, &error)) {
        panel->showIdle();
        return failAndClose(error);
    }
    panel->recordingStart = now;
    panel->showRecording();
}

void RecordingWindow::stopRecording(CameraPanel *panel)
{
    const QString file = panel->pipeline()->recordingFile();
    panel->pipeline()->stopRecording();
    panel->showIdle();
    const bool entered = enterRecording(panel, file);
    panel->recordingStart = {};
    if (!entered && panel->camera() == 2)
        close();
}

bool RecordingWindow::enterRecording(CameraPanel *panel, const QString &file)
{
    RecordingRow row{m_target.transcriptNo, m_target.transcriptName, recordingTimeText(panel->recordingStart),
                     recordingTimeText(Clock::now()), QDir::toNativeSeparators(file)};
    QString error;
    if (insertRecording(m_session.database(), row, &error))
        return true;
    showFailure(error + u"\n录像文件已保留：" + row.file);
    return false;
}

void RecordingWindow::takeStill(CameraPanel *panel)
{
    if (!panel->requireVideo())
        return;
    const RecordingNameParts parts = m_names ? m_names() : RecordingNameParts{};
    const QString file =
        recordingFilePath(m_session.paths.programFolder, panel->camera(), RecordingKind::Still, parts, Clock::now());
    QDir().mkpath(folder());
    QString error;
    if (!panel->pipeline()->saveStill(file, &error)) {
        showFailure(error);
        return;
    }
    showMessage({u"提示"_s, u"截图成功"_s, MsgIcon::Information, MsgButtons::Ok});
}

void RecordingWindow::showSettings()
{
    CameraPanel *panel = m_panels[1];
    if (!panel->requireVideo())
        return;
    CameraPipeline *pipe = panel->pipeline();
    CameraSettingsDialog dialog(pipe->videoDevice(), pipe->videoMode(), this);
    if (dialog.exec() == QDialog::Accepted)
        pipe->setVideoMode(dialog.chosenMode());
}

void RecordingWindow::openFolder()
{
    QDir().mkpath(folder());
    openWithDefaultProgram(folder());
}

void RecordingWindow::cameraFailed(CameraPanel *panel, const QString &reason)
{
    // The pipeline has closed the file with what was written: it is entered
    // like a recording stopped by its button.
    const bool wasRecording = panel->recordingStart.isValid();
    panel->showIdle();
    if (wasRecording && QFile::exists(panel->pipeline()->recordingFile()))
        enterRecording(panel, panel->pipeline()->recordingFile());
    panel->recordingStart = {};
    failAndClose(reason);
}

void RecordingWindow::failAndClose(const QString &reason)
{
    showFailure(reason);
    // Closed once the message has been shown and the caller has returned.
    QTimer::singleShot(0, this, &QWidget::close);
}

void RecordingWindow::closeEvent(QCloseEvent *event)
{
    // Recordings stopped this way are not entered.
    m_closing = true;
    for (CameraPanel *p : m_panels) {
        p->pipeline()->stop();
        p->showIdle();
        p->recordingStart = {};
    }
    event->accept();
}

void RecordingWindow::showCompact()
{
    m_compact = true;
    m_sharedButtons->hide();
    for (CameraPanel *p : m_panels)
        p->setCompact(true);
    setMinimumSize(0, 0);
    resize(kCompactSize);
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect();
    move(screen.left() + 1, screen.top());
}

void RecordingWindow::showFullLayout()
{
    m_compact = false;
    for (CameraPanel *p : m_panels)
        p->setCompact(false);
    m_sharedButtons->show();
    resize(kFullSize);
}

void RecordingWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || m_closing)
        return;
    // Minimise: the pictures alone, still on the screen. Maximise: the full
    // window, at its own size.
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized) {
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
            showCompact();
        });
    } else if (state & Qt::WindowMaximized) {
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMaximized);
            showFullLayout();
        });
    }
}
