#include "subjects/ui/recordingwindowsettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QList<std::pair<int, int>> sizesOf(const QList<VideoMode> &modes)
{
    QList<std::pair<int, int>> sizes;
    for (const VideoMode &m : modes)
        if (!sizes.contains(std::pair{m.width, m.height}))
            sizes.append({m.width, m.height});
    return sizes;
}

} // namespace

CameraSettingsDialog::CameraSettingsDialog(const CaptureDevice &device, const VideoMode &current, QWidget *parent)
    : QDialog(parent), m_modes(device.modes()), m_sizeChoice(new QComboBox(this)), m_rateChoice(new QComboBox(this))
{
    setObjectName(u"dlgCameraSettings"_s);
    setWindowTitle(u"视频设置 - "_s + device.name());
    m_sizeChoice->setObjectName(u"cmbVideoSize"_s);
    m_rateChoice->setObjectName(u"cmbFrameRate"_s);
    if (m_modes.isEmpty())
        m_modes.append(current);
    for (const auto &[w, h] : sizesOf(m_modes))
        m_sizeChoice->addItem(QString::number(w) + u'×' + QString::number(h), QSize(w, h));
    m_sizeChoice->setCurrentIndex(qMax(0, m_sizeChoice->findData(QSize(current.width, current.height))));
    fillRates();
    if (current.fpsNumerator > 0) {
        const int at = m_rateChoice->findData(QSize(current.fpsNumerator, current.fpsDenominator));
        if (at >= 0)
            m_rateChoice->setCurrentIndex(at);
    }
    connect(m_sizeChoice, &QComboBox::currentIndexChanged, this, &CameraSettingsDialog::fillRates);

    auto *form = new QFormLayout;
    form->addRow(u"分辨率(&R)："_s, m_sizeChoice);
    form->addRow(u"帧率(&F)："_s, m_rateChoice);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *column = new QVBoxLayout(this);
    column->addWidget(new QLabel(u"设备："_s + device.name(), this));
    column->addLayout(form);
    column->addWidget(buttons);
}

void CameraSettingsDialog::fillRates()
{
    const QSize size = m_sizeChoice->currentData().toSize();
    m_rateChoice->clear();
    for (const VideoMode &m : m_modes) {
        if (m.width != size.width() || m.height != size.height())
            continue;
        if (m.fpsNumerator > 0)
            m_rateChoice->addItem(QString::number(double(m.fpsNumerator) / m.fpsDenominator, 'g', 4) + u"帧/秒"_s,
                                  QSize(m.fpsNumerator, m.fpsDenominator));
    }
    if (m_rateChoice->count() == 0)
        m_rateChoice->addItem(u"自动"_s, QSize(0, 1));
}

VideoMode CameraSettingsDialog::chosenMode() const
{
    const QSize size = m_sizeChoice->currentData().toSize();
    const QSize rate = m_rateChoice->currentData().toSize();
    return VideoMode{size.width(), size.height(), rate.width(), qMax(1, rate.height())};
}
