#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class Session;

// Form TfrmMMXG (更改密码)
// The password window of the logged-in user. It uses a connection of its own,
// opened from the session's connection string.
class ChangePasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChangePasswordDialog(Session &session, QWidget *parent = nullptr);
    ~ChangePasswordDialog() override;

public Q_SLOTS:
    void changePassword();

private:
    QString connectionName() const;

    Session &m_session;
    QLineEdit *m_oldPasswordEdit = nullptr;
    QLineEdit *m_newPasswordEdit = nullptr;
    QLineEdit *m_confirmPasswordEdit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_exitButton = nullptr;
};
