#pragma once

#include "subjects/capturedevices.h"

#include <QDialog>

class QComboBox;

// The settings of a camera: its picture size and frame rate, chosen among
// the formats the device offers.
class CameraSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    CameraSettingsDialog(const CaptureDevice &device, const VideoMode &current, QWidget *parent = nullptr);

    VideoMode chosenMode() const;

private:
    void fillRates();

    QList<VideoMode> m_modes;
    QComboBox *m_sizeChoice;
    QComboBox *m_rateChoice;
};
