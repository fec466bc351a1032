#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// Form TfrmXTDL (系统登录)
// The login window. Closes with Accepted after a successful login; closed any
// other way its result is Abort and the program ends.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LoginDialog(Session &session, QWidget *parent = nullptr);

    // The result of a login window closed without a login.
    static constexpr int Abort = 3;

    // The update window once it was opened.
    QWidget *updateWindow() const { return m_update; }
    // Makes the update window the version label opens; without one the
    // label opens nothing.
    using WindowMaker = std::function<QWidget *(QWidget *parent)>;
    void setUpdateWindowMaker(WindowMaker maker) { m_updateMaker = std::move(maker); }

public Q_SLOTS:
    void login();
    void reject() override;

private:
    // The boxes, buttons and notes of the window, and their places under title.
    void buildControls(const QString &initialPassword);
    void layOut(QLabel *title);
    void openUpdateWindow();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    Session &m_session;
    QLabel *m_versionLabel = nullptr; // program version; a click opens the update window
    QLineEdit *m_userNumberEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QCheckBox *m_rememberAccountBox = nullptr;
    QPushButton *m_loginButton = nullptr;
    QLabel *m_schemaCheckLabel = nullptr; // shown while the schema check runs
    QPointer<QWidget> m_update;
    WindowMaker m_updateMaker;
};
