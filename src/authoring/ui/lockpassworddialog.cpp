/*
 * Builds a modal form with two masked fields and hands back a password only after both entries
 * agree. ask() runs the dialog on the stack and reads the result once exec() returns. The OK
 * button leads to acceptPassword(), which either keeps the dialog open with focus on the field to
 * correct, or stores the password and closes.
 */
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

    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("edtMM"));
    m_confirmEdit = new QLineEdit(this);
    m_confirmEdit->setObjectName(QStringLiteral("edtQRMM"));
    for (QLineEdit *e : {m_passwordEdit, m_confirmEdit}) {
        e->setEchoMode(QLineEdit::Password);
        // The echo mode masks the text on screen; these hints ask input methods not to predict or
        // store it.
        e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    }
    auto *instructionLabel = new QLabel(instruction, this);
    instructionLabel->setObjectName(QStringLiteral("lblTS"));
    auto *warningLabel = new QLabel(QStringLiteral("并牢记该密码，密码丢失数据将不能还原。。"), this);
    warningLabel->setObjectName(QStringLiteral("lblJG"));
    warningLabel->setStyleSheet(QStringLiteral("color: red;"));
    auto *okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setObjectName(QStringLiteral("btnOK"));
    // Otherwise QDialog would click this button when Enter is pressed in a field.
    okButton->setAutoDefault(false);
    connect(okButton, &QPushButton::clicked, this, &LockPasswordDialog::acceptPassword);

    // Has no parent yet; addLayout() below gives it to the outer layout.
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("密码:"), m_passwordEdit);
    form->addRow(QStringLiteral("确认密码:"), m_confirmEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(instructionLabel);
    layout->addLayout(form);
    layout->addWidget(warningLabel);
    layout->addWidget(okButton, 0, Qt::AlignRight);
    installEnterMovesFocus(this);
    m_passwordEdit->setFocus();
}

void LockPasswordDialog::acceptPassword()
{
    // Outer blanks are dropped from both entries, so " ab " matches "ab" and is kept as "ab",
    // while blanks alone count as empty.
    const QString password = m_passwordEdit->text().trimmed();
    const QString confirm = m_confirmEdit->text().trimmed();
    if (password.isEmpty()) {
        showTableMessage(1, QStringLiteral("密码"));
        m_passwordEdit->setFocus();
        return;
    }
    if (confirm.isEmpty()) {
        showTableMessage(1, QStringLiteral("确认密码"));
        m_confirmEdit->setFocus();
        return;
    }
    if (password != confirm) {
        showMessage(
            {QStringLiteral("提示"), QStringLiteral("两个密码不一样，请重新输入"), MsgIcon::Error, MsgButtons::Ok});
        m_passwordEdit->setFocus();
        return;
    }
    // Set before accept(), so anything reacting to the accepted signal already finds it.
    m_password = password;
    accept();
}

std::optional<QString> LockPasswordDialog::ask(QWidget *parent, const QString &instruction)
{
    LockPasswordDialog dialog(instruction, parent);
    // An empty optional means cancelled; an accepted password is non-empty.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}
