#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// The lock window: stays in front of the program until the logged-in user's
// password is typed, or ends the program.
class LockDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LockDialog(Session &session, QWidget *parent = nullptr);

    QLabel *lblUser = nullptr;
    QLineEdit *edtUserNo = nullptr;
    QLineEdit *edtPass = nullptr;
    QPushButton *btnOK = nullptr;   // "登录&E": unlock
    QPushButton *btnExit = nullptr; // "退出(&E)": end the program

public Q_SLOTS:
    void btnOKClick();
    void btnExitClick();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Asks whether to end the program; true when it was asked to end.
    bool askToQuit();

    Session &m_session;
    bool m_unlocked = false;
};
