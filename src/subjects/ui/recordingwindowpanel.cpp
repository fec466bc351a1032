#include "subjects/ui/recordingwindowpanel.h"

#include "core/messages.h"
#include "subjects/capturepipeline.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString noDeviceChoice()
{
    return u"请选择..."_s;
}

VideoView::VideoView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoView::setFrame(const QImage &frame)
{
    m_frame = frame;
    update();
}

void VideoView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_frame);
}

CameraPanel::CameraPanel(int camera, const QList<CaptureDevice> &cameras, const QList<CaptureDevice> &microphones,
                         QWidget *parent)
    : QWidget(parent), m_camera(camera), m_cameras(cameras), m_microphones(microphones),
      m_pipeline(new CameraPipeline(this)), m_view(new VideoView(this)), m_controls(new QWidget(this)),
      m_videoChoice(new QComboBox(m_controls)), m_audioChoice(new QComboBox(m_controls)),
      m_previewButton(new QPushButton(u"预览"_s, m_controls)),
      m_recordButton(new QPushButton(u"开始录像"_s, m_controls)), m_stillButton(new QPushButton(u"截图"_s, m_controls)),
      m_hint(new QLabel(m_controls))
{
    const QString n = QString::number(camera);
    setObjectName(u"pnlCamera"_s + n);
    m_view->setObjectName(u"VideoGrabber"_s + n);
    m_videoChoice->setObjectName(u"cmbVideoDevice"_s + n);
    m_audioChoice->setObjectName(u"cmbAudioDevice"_s + n);
    m_previewButton->setObjectName(u"btnPreview"_s + n);
    m_recordButton->setObjectName(u"btnRecord"_s + n);
    m_stillButton->setObjectName(u"btnStill"_s + n);
    m_hint->setObjectName(u"lblHint"_s + n);
    m_hint->setStyleSheet(u"color: #b00000"_s);

    m_videoChoice->addItem(noDeviceChoice());
    for (const CaptureDevice &d : cameras)
        m_videoChoice->addItem(d.name());
    m_audioChoice->addItem(noDeviceChoice());
    for (const CaptureDevice &d : microphones)
        m_audioChoice->addItem(d.name());
    // Camera n starts on the n-th camera, both on the first microphone.
    if (camera <= cameras.size()) {
        m_videoChoice->setCurrentIndex(camera);
        m_pipeline->setVideoDevice(cameras.at(camera - 1));
    }
    if (!microphones.isEmpty()) {
        m_audioChoice->setCurrentIndex(1);
        m_pipeline->setAudioDevice(microphones.first());
    }
    if (cameras.isEmpty())
        setHint(u"未检测到摄像头"_s);
    else if (microphones.isEmpty())
        setHint(u"未检测到麦克风"_s);
    connect(m_videoChoice, &QComboBox::currentIndexChanged, this, &CameraPanel::chooseVideo);
    connect(m_audioChoice, &QComboBox::currentIndexChanged, this, &CameraPanel::chooseAudio);

    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(2);
    form->addRow(u"视频设备："_s, m_videoChoice);
    form->addRow(u"音频设备："_s, m_audioChoice);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_previewButton);
    buttons->addWidget(m_recordButton);
    buttons->addWidget(m_stillButton);
    buttons->addWidget(m_hint, 1);
    auto *controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(4, 2, 4, 0);
    controls->setSpacing(2);
    controls->addLayout(form);
    controls->addLayout(buttons);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_view);
    column->addWidget(m_controls);
    setCompact(false);
    showIdle();
    connect(m_pipeline, &CameraPipeline::frameReady, m_view, &VideoView::setFrame);
}

bool CameraPanel::videoChosen() const
{
    return m_videoChoice->currentIndex() > 0;
}

bool CameraPanel::audioChosen() const
{
    return m_audioChoice->currentIndex() > 0;
}

QString noCameraMessage()
{
    return u"未检测到摄像头。\n请把摄像头（USB摄像头或视频采集卡）连接到本机，然后再点此按钮。"_s;
}

QString noMicrophoneMessage()
{
    return u"未检测到麦克风。\n请把麦克风（或带麦克风的摄像头）连接到本机，然后再点此按钮。"_s;
}

void CameraPanel::refreshDevices()
{
    // Devices plugged in since the window opened are offered now.
    const QList<CaptureDevice> cameras = listCaptureDevices(CaptureDevice::Kind::Video);
    const QList<CaptureDevice> microphones = listCaptureDevices(CaptureDevice::Kind::Audio);
    if (m_cameras.isEmpty() && !cameras.isEmpty()) {
        m_cameras = cameras;
        const QSignalBlocker block(m_videoChoice);
        for (const CaptureDevice &d : cameras)
            m_videoChoice->addItem(d.name());
        if (m_camera <= cameras.size()) {
            m_videoChoice->setCurrentIndex(m_camera);
            m_pipeline->setVideoDevice(cameras.at(m_camera - 1));
        }
    }
    if (m_microphones.isEmpty() && !microphones.isEmpty()) {
        m_microphones = microphones;
        const QSignalBlocker block(m_audioChoice);
        for (const CaptureDevice &d : microphones)
            m_audioChoice->addItem(d.name());
        m_audioChoice->setCurrentIndex(1);
        m_pipeline->setAudioDevice(microphones.first());
    }
}

bool CameraPanel::requireVideo()
{
    if (videoChosen())
        return true;
    if (m_cameras.isEmpty())
        refreshDevices();
    if (videoChosen()) {
        setHint(QString());
        return true;
    }
    m_videoChoice->setFocus();
    if (m_cameras.isEmpty()) {
        setHint(u"未检测到摄像头"_s);
        showMessage({u"提示"_s, noCameraMessage(), MsgIcon::Warning, MsgButtons::Ok});
    } else {
        setHint(u"请先选择视频设备"_s);
    }
    return false;
}

bool CameraPanel::requireDevices()
{
    if (!requireVideo())
        return false;
    if (audioChosen())
        return true;
    if (m_microphones.isEmpty())
        refreshDevices();
    if (audioChosen()) {
        setHint(QString());
        return true;
    }
    m_audioChoice->setFocus();
    if (m_microphones.isEmpty()) {
        setHint(u"未检测到麦克风"_s);
        showMessage({u"提示"_s, noMicrophoneMessage(), MsgIcon::Warning, MsgButtons::Ok});
    } else {
        setHint(u"请先选择音频设备"_s);
    }
    return false;
}

void CameraPanel::chooseVideo(int index)
{
    // A running preview changes to the new camera at once; a running
    // recording keeps its camera (the choice applies to the next one).
    m_pipeline->setVideoDevice(index > 0 ? m_cameras.at(index - 1) : CaptureDevice());
    if (index > 0)
        setHint(QString());
    if (m_pipeline->isPreviewing()) {
        QString error;
        if (index <= 0 || !m_pipeline->startPreview(&error)) {
            m_pipeline->stopPreview();
            showIdle();
            if (!error.isEmpty())
                setHint(error);
        }
    }
}

void CameraPanel::chooseAudio(int index)
{
    m_pipeline->setAudioDevice(index > 0 ? m_microphones.at(index - 1) : CaptureDevice());
    if (index > 0 && videoChosen())
        setHint(QString());
}

void CameraPanel::showIdle()
{
    m_previewButton->setEnabled(true);
    m_recordButton->setEnabled(true);
    m_previewButton->setText(u"预览"_s);
    m_recordButton->setText(u"开始录像"_s);
    m_stillButton->setEnabled(false);
}

void CameraPanel::showPreviewing()
{
    m_previewButton->setText(u"停止预览"_s);
    m_recordButton->setText(u"开始录像"_s);
    m_stillButton->setEnabled(true);
}

void CameraPanel::showRecording()
{
    m_previewButton->setText(u"预览"_s);
    m_recordButton->setText(u"停止录像"_s);
    m_stillButton->setEnabled(true);
}

void CameraPanel::showFinishing()
{
    m_previewButton->setText(u"预览"_s);
    m_recordButton->setText(u"正在结束..."_s);
    m_previewButton->setEnabled(false);
    m_recordButton->setEnabled(false);
    m_stillButton->setEnabled(false);
}

void CameraPanel::setHint(const QString &text)
{
    m_hint->setText(text);
    m_previewButton->setToolTip(text);
    m_recordButton->setToolTip(text);
}

QString CameraPanel::hint() const
{
    return m_hint->text();
}

void CameraPanel::setCompact(bool compact)
{
    m_controls->setVisible(!compact);
    m_view->setFixedSize(compact ? QSize(168, 140) : QSize(426, 370));
}
