#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Tdm_share;

// The login window. Closes with Accepted after a successful login; closed any
// other way its result is Abort and the program ends.
class TfrmXTDL : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmXTDL(Tdm_share &share, QWidget *parent = nullptr);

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

public Q_SLOTS:
    void btnLoginClick();
    void reject() override;

private:
    void Label4Click();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    Tdm_share &m_share;
    QPointer<QWidget> m_update;
};
