#include "authoring/ui/lockpassworddialog.h"

#include "core/messages.h"
#include "core/ui/entermovesfocus.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LockPasswordDialog::LockPasswordDialog(const QString &instruction, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmJM"));
    setWindowTitle(QStringLiteral("内容加(解)密"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_edtPassword = new QLineEdit(this);
    m_edtPassword->setObjectName(QStringLiteral("edtMM"));
    m_edtConfirm = new QLineEdit(this);
    m_edtConfirm->setObjectName(QStringLiteral("edtQRMM"));
    for (QLineEdit *e : {m_edtPassword, m_edtConfirm}) {
        e->setEchoMode(QLineEdit::Password);
        e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    }
    auto *lblInstruction = new QLabel(instruction, this);
    lblInstruction->setObjectName(QStringLiteral("lblTS"));
    auto *lblWarning = new QLabel(QStringLiteral("并牢记该密码，密码丢失数据将不能还原。。"), this);
    lblWarning->setObjectName(QStringLiteral("lblJG"));
    lblWarning->setStyleSheet(QStringLiteral("color: red;"));
    auto *btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &LockPasswordDialog::btnOKClick);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("密码:"), m_edtPassword);
    form->addRow(QStringLiteral("确认密码:"), m_edtConfirm);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblInstruction);
    layout->addLayout(form);
    layout->addWidget(lblWarning);
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    installEnterMovesFocus(this);
    m_edtPassword->setFocus();
}

void LockPasswordDialog::btnOKClick()
{
    const QString password = m_edtPassword->text().trimmed();
    const QString confirm = m_edtConfirm->text().trimmed();
    if (password.isEmpty()) {
        showTableMessage(1, QStringLiteral("密码"));
        m_edtPassword->setFocus();
        return;
    }
    if (confirm.isEmpty()) {
        showTableMessage(1, QStringLiteral("确认密码"));
        m_edtConfirm->setFocus();
        return;
    }
    if (password != confirm) {
        showMessage({QStringLiteral("提示"), QStringLiteral("两个密码不一样，请重新输入"), MsgIcon::Error, MsgButtons::Ok});
        m_edtPassword->setFocus();
        return;
    }
    m_password = password;
    accept();
}

std::optional<QString> LockPasswordDialog::ask(QWidget *parent, const QString &instruction)
{
    LockPasswordDialog dialog(instruction, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}
