#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QDialog;
class QLineEdit;
class Tdm_share;

// 空白笔录: chooses the kind and the number of pages of a blank transcript form
// and opens its preview.
class TfrmKBBL : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmKBBL(Tdm_share &share, QWidget *parent = nullptr);

    // How the preview is shown: modally; tests replace it.
    static std::function<void(QDialog *)> &previewShower();

private Q_SLOTS:
    void btnPrintClick();

private:
    Tdm_share &m_share;
    QLineEdit *m_edtPages = nullptr;
    QComboBox *m_cmbKind = nullptr;
};
