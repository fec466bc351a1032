#include "subjects/ui/recordingwindow.h"

#include "core/clock.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/shellopen.h"
#include "subjects/capturepipeline.h"
#include "subjects/recordingfiles.h"
#include "subjects/ui/recordingwindowpanel.h"
#include "subjects/ui/recordingwindowsettings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <QWindowStateChangeEvent>
#include <utility>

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
        connect(p->pipeline(), &CameraPipeline::recordingFinished, this,
                [this, p](const QString &file, const QString &failure) { recordingEnded(p, file, failure); });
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
    // The files found now, before this window records; asked once it is up.
    QString error;
    if (m_names && !RecordingFiles::unenteredRecordings(m_session.database(), m_session.paths.programFolder, m_names(),
                                                        m_target.transcriptNo, &m_unentered, &error))
        m_unentered.clear();
    if (!m_unentered.isEmpty())
        QTimer::singleShot(0, this, &RecordingWindow::offerUnenteredRecordings);
}

RecordingWindow::~RecordingWindow()
{
    // Only when the program ends without closing the window: what is being
    // recorded stays in its file, offered for entering at the next start.
    for (CameraPanel *p : m_panels)
        p->pipeline()->abort();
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
    panel->pipeline()->stopRecording();
    panel->showFinishing();
}

void RecordingWindow::recordingEnded(CameraPanel *panel, const QString &file, const QString &failure)
{
    panel->showIdle();
    const bool entered = QFile::exists(file) && enterRecording(panel, file);
    panel->recordingStart = {};
    if (!failure.isEmpty()) {
        // The pipeline has closed the file with what was written: it is
        // entered like a recording stopped by its button.
        failAndClose(entered ? failure + u"\n已录下的部分已保存并登记："_s + QDir::toNativeSeparators(file) : failure);
        return;
    }
    if (!entered && panel->camera() == 2 && !m_waitingToClose)
        close();
}

bool RecordingWindow::busy() const
{
    for (CameraPanel *p : m_panels)
        if (p->pipeline()->isRecording() || p->pipeline()->isFinishing())
            return true;
    return false;
}

void RecordingWindow::offerUnenteredRecordings()
{
    const QList<RecordingRow> rows = std::exchange(m_unentered, {});
    if (rows.isEmpty())
        return;
    QString error;
    QStringList names;
    for (const RecordingRow &row : rows)
        names << QFileInfo(row.file).fileName();
    const QString question =
        u"视频照片中有%1个本笔录的录像文件没有登记（录像时程序可能未正常结束）：\n"_s.arg(rows.size()) +
        names.join(u'\n') + u"\n是否登记到本笔录的录像文件中？"_s;
    if (showMessage({u"提示"_s, question, MsgIcon::Question, MsgButtons::YesNo}) != MsgResult::Yes)
        return;
    for (const RecordingRow &row : rows) {
        if (!insertRecording(m_session.database(), row, &error)) {
            showFailure(error);
            return;
        }
    }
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
    openForUser(folder());
}

void RecordingWindow::cameraFailed(CameraPanel *panel, const QString &reason)
{
    panel->showIdle();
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
    // Every recording is finished and entered before the window goes: its
    // file would otherwise have no row in the list. The files are closed in
    // GStreamer's threads, within their time limit, while the events go on
    // (the program's end waits for this close, too).
    if (busy()) {
        if (m_waitingToClose) {
            event->ignore(); // asked again while the files are being closed
            return;
        }
        const QScopedValueRollback waiting(m_waitingToClose, true);
        QEventLoop wait;
        for (CameraPanel *p : m_panels) {
            connect(p->pipeline(), &CameraPipeline::recordingFinished, &wait, [this, &wait] {
                if (!busy())
                    wait.quit();
            });
            if (p->pipeline()->isRecording())
                stopRecording(p);
        }
        if (busy())
            wait.exec();
    }
    m_closing = true;
    for (CameraPanel *p : m_panels) {
        p->pipeline()->stopPreview();
        p->showIdle();
    }
    event->accept();
}

void RecordingWindow::showCompact()
{
    m_compact = true;
    m_sharedButtons->hide();
    for (CameraPanel *p : m_panels)
        p->setCompact(true);
    // The smaller minimum of the layout before the resize, which it bounds.
    layout()->activate();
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
    layout()->activate();
    resize(kFullSize);
}

void RecordingWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || m_closing)
        return;
    // Minimise: the pictures alone, still on the screen. Maximise: the full
    // window, at its own size. A window manager has iconified or maximised
    // the window by now: it is brought back to its normal state first, and
    // the geometry is set once that has taken effect.
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized)
        QTimer::singleShot(0, this, [this] { applyLayout(true); });
    else if (state & Qt::WindowMaximized)
        QTimer::singleShot(0, this, [this] { applyLayout(false); });
}

void RecordingWindow::applyLayout(bool compact)
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        showNormal();
    if (compact)
        showCompact();
    else
        showFullLayout();
    // The window manager may still apply the state it was asked for last;
    // the geometry is set again once it has settled.
    QTimer::singleShot(100, this, [this, compact] {
        if (m_compact == compact && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
            setGeometry(QRect(geometry().topLeft(), compact ? kCompactSize : kFullSize));
    });
}
