#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// Form TfrmXTSD (计算机系统已被锁定)
// The lock window: stays in front of the program until the logged-in user's
// password is typed, or ends the program.
class LockDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LockDialog(Session &session, QWidget *parent = nullptr);

public Q_SLOTS:
    void unlock();
    void exitProgram();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Asks whether to end the program; true when it was asked to end.
    bool askToQuit();

    Session &m_session;
    bool m_unlocked = false;
    QLabel *m_unlockUserLabel = nullptr;
    QLineEdit *m_userNumberEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QPushButton *m_unlockButton = nullptr; // "登录&E": unlock
    QPushButton *m_exitButton = nullptr;   // "退出(&E)": end the program
};
