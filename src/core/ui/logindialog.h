#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// The login window. Closes with Accepted after a successful login; closed any
// other way its result is Abort and the program ends.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LoginDialog(Session &session, QWidget *parent = nullptr);

    // The result of a login window closed without a login.
    static constexpr int Abort = 3;

    QLabel *Label4 = nullptr; // program version; a click opens the update window
    QLineEdit *edtUserNo = nullptr;
    QLineEdit *edtPass = nullptr;
    QCheckBox *chkJZZH = nullptr;
    QPushButton *btnLogin = nullptr;
    QLabel *Label1 = nullptr; // shown while the schema check runs

    // The update window once it was opened.
    QWidget *updateWindow() const { return m_update; }
    // Makes the update window the version label opens; without one the
    // label opens nothing.
    using WindowMaker = std::function<QWidget *(QWidget *parent)>;
    void setUpdateWindowMaker(WindowMaker maker) { m_updateMaker = std::move(maker); }

public Q_SLOTS:
    void btnLoginClick();
    void reject() override;

private:
    void Label4Click();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    Session &m_session;
    QPointer<QWidget> m_update;
    WindowMaker m_updateMaker;
};
