#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class Tdm_share;

// The password window of the logged-in user. It uses a connection of its own,
// opened from the session's connection string.
class TfrmMMXG : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMMXG(Tdm_share &share, QWidget *parent = nullptr);
    ~TfrmMMXG() override;

    QLineEdit *edtOldPass = nullptr;
    QLineEdit *edtNewPass = nullptr;
    QLineEdit *edtConfirmPass = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;

public Q_SLOTS:
    void btnOKClick();

private:
    QString connectionName() const;

    Tdm_share &m_share;
};
