#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class Session;

// The password window of the logged-in user. It uses a connection of its own,
// opened from the session's connection string.
class ChangePasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChangePasswordDialog(Session &session, QWidget *parent = nullptr);
    ~ChangePasswordDialog() override;

    QLineEdit *edtOldPass = nullptr;
    QLineEdit *edtNewPass = nullptr;
    QLineEdit *edtConfirmPass = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;

public Q_SLOTS:
    void btnOKClick();

private:
    QString connectionName() const;

    Session &m_session;
};
