#pragma once

#include <QDialog>

class ProgramEnd;
class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// Form TfrmXTSD (计算机系统已被锁定)
// The lock window: stays in front of the program until the logged-in user's
// password is typed, or ends the program. Wrong passwords are slowed down and
// recorded as the login's are.
class LockDialog : public QDialog
{
    Q_OBJECT
public:
    LockDialog(Session &session, ProgramEnd &end, QWidget *parent = nullptr);

Q_SIGNALS:
    // The right password was typed; the window closes next.
    void unlocked();

public Q_SLOTS:
    void unlock();
    void exitProgram();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Asks whether to end the program; true when it ends.
    bool askToQuit();

    Session &m_session;
    ProgramEnd &m_end;
    bool m_unlocked = false;
    QLabel *m_unlockUserLabel = nullptr;
    QLineEdit *m_userNumberEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QPushButton *m_unlockButton = nullptr; // "登录&E": unlock
    QPushButton *m_exitButton = nullptr;   // "退出(&E)": end the program
};
