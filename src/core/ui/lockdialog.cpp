#include "core/ui/lockdialog.h"

#include "core/login.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/entermovesfocus.h"
#include "core/ui/programend.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

LockDialog::LockDialog(Session &session, ProgramEnd &end, QWidget *parent)
    : QDialog(parent), m_session(session), m_end(end)
{
    setObjectName(u"TfrmXTSD"_s);
    setWindowTitle(u"计算机系统已被锁定"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *text = new QLabel(u"本系统正在使用中，且已被锁定。"_s, this);
    text->setObjectName(u"lblLocked"_s);
    m_unlockUserLabel = new QLabel(
        u"本系统只能由 [  "_s + session.user.number + u" \\ "_s + session.user.name + u" ] 解除锁定"_s, this);
    m_unlockUserLabel->setObjectName(u"lblUser"_s);
    m_userNumberEdit = new QLineEdit(session.user.number, this);
    m_userNumberEdit->setObjectName(u"edtUserNo"_s);
    m_userNumberEdit->setEnabled(false);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(u"edtPass"_s);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_unlockButton = new QPushButton(u"登录&E"_s, this);
    m_unlockButton->setObjectName(u"btnOK"_s);
    m_exitButton = new QPushButton(u"退出(&E)"_s, this);
    m_exitButton->setObjectName(u"btnExit"_s);
    for (QPushButton *b : {m_unlockButton, m_exitButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *form = new QFormLayout;
    form->addRow(u"用户编号："_s, m_userNumberEdit);
    form->addRow(u"密    码："_s, m_passwordEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_unlockButton);
    buttons->addWidget(m_exitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_unlockUserLabel);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_unlockButton, &QPushButton::clicked, this, &LockDialog::unlock);
    connect(m_exitButton, &QPushButton::clicked, this, &LockDialog::exitProgram);
    installEnterMovesFocus(this);
    m_passwordEdit->setFocus();
}

void LockDialog::unlock()
{
    const QString typed = m_passwordEdit->text().trimmed();
    if (typed.isEmpty()) {
        showTableMessage(1, u"密码"_s);
        m_passwordEdit->setFocus();
        return;
    }
    if (!Login::checkUnlockPassword(m_session, typed)) {
        m_passwordEdit->clear(); // a wrong password does not stay to be read or tried again
        showMessage({u"提示"_s, u"密码不正确"_s, MsgIcon::Error, MsgButtons::Ok});
        m_passwordEdit->setFocus();
        return;
    }
    m_unlocked = true;
    m_passwordEdit->clear();
    Q_EMIT unlocked();
    accept();
}

void LockDialog::exitProgram()
{
    m_end.requestEnd(this);
}

bool LockDialog::askToQuit()
{
    if (showMessage({u"提示"_s, u"您确定要退出本系统吗？"_s, MsgIcon::Information, MsgButtons::OkCancel}) !=
        MsgResult::Ok)
        return false;
    return m_end.requestEnd(this);
}

void LockDialog::reject()
{
    // Escape is one more way of closing: it never unlocks.
    if (m_unlocked)
        QDialog::reject();
    else
        askToQuit();
}

void LockDialog::closeEvent(QCloseEvent *event)
{
    if (m_unlocked) {
        event->accept();
        return;
    }
    // The window stays until the program has ended.
    event->ignore();
    askToQuit();
}
