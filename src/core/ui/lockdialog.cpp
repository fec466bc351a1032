#include "core/ui/lockdialog.h"

#include "core/messages.h"
#include "core/passwordhash.h"
#include "core/session.h"
#include "core/ui/entermovesfocus.h"
#include "core/ui/programexit.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

LockDialog::LockDialog(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(u"TfrmXTSD"_s);
    setWindowTitle(u"计算机系统已被锁定"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *text = new QLabel(u"本系统正在使用中，且已被锁定。"_s, this);
    text->setObjectName(u"lblLocked"_s);
    lblUser = new QLabel(u"本系统只能由 [  "_s + session.user.number + u" \\ "_s + session.user.name + u" ] 解除锁定"_s,
                         this);
    lblUser->setObjectName(u"lblUser"_s);
    edtUserNo = new QLineEdit(session.user.number, this);
    edtUserNo->setObjectName(u"edtUserNo"_s);
    edtUserNo->setEnabled(false);
    edtPass = new QLineEdit(this);
    edtPass->setObjectName(u"edtPass"_s);
    edtPass->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(u"登录&E"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnExit = new QPushButton(u"退出(&E)"_s, this);
    btnExit->setObjectName(u"btnExit"_s);
    for (QPushButton *b : {btnOK, btnExit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *form = new QFormLayout;
    form->addRow(u"用户编号："_s, edtUserNo);
    form->addRow(u"密    码："_s, edtPass);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(lblUser);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &LockDialog::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &LockDialog::btnExitClick);
    installEnterMovesFocus(this);
    edtPass->setFocus();
}

void LockDialog::btnOKClick()
{
    const QString typed = edtPass->text().trimmed();
    if (typed.isEmpty()) {
        showTableMessage(1, u"密码"_s);
        edtPass->setFocus();
        return;
    }
    if (!verifyPassword(typed, m_session.user.passwordHash)) {
        showMessage({u"提示"_s, u"密码不正确"_s, MsgIcon::Error, MsgButtons::Ok});
        edtPass->setFocus();
        return;
    }
    m_unlocked = true;
    edtPass->clear();
    accept();
}

void LockDialog::btnExitClick()
{
    endProgram();
}

bool LockDialog::askToQuit()
{
    if (showMessage({u"提示"_s, u"您确定要退出本系统吗？"_s, MsgIcon::Information, MsgButtons::OkCancel}) != MsgResult::Ok)
        return false;
    endProgram();
    return true;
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
