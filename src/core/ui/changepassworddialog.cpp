#include "core/ui/changepassworddialog.h"

#include "core/database.h"
#include "core/messages.h"
#include "core/passwordchange.h"
#include "core/passwordhash.h"
#include "core/serverdatabase.h"
#include "core/session.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ChangePasswordDialog::ChangePasswordDialog(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(u"TfrmMMXG"_s);
    setWindowTitle(u"更改密码"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto makeBox = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    m_oldPasswordEdit = makeBox(u"edtOldPass"_s);
    m_newPasswordEdit = makeBox(u"edtNewPass"_s);
    m_confirmPasswordEdit = makeBox(u"edtConfirmPass"_s);
    m_okButton = new QPushButton(u"确定(&O)"_s, this);
    m_okButton->setObjectName(u"btnOK"_s);
    m_exitButton = new QPushButton(u"退出(&E)"_s, this);
    m_exitButton->setObjectName(u"btnExit"_s);
    m_exitButton->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(u"旧密码："_s, m_oldPasswordEdit);
    form->addRow(u"新密码："_s, m_newPasswordEdit);
    form->addRow(u"确认新密码："_s, m_confirmPasswordEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_exitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &ChangePasswordDialog::changePassword);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    m_oldPasswordEdit->setFocus();
}

ChangePasswordDialog::~ChangePasswordDialog()
{
    Db::closeConnection(connectionName());
}

QString ChangePasswordDialog::connectionName() const
{
    return u"qindral-mmxg-%1"_s.arg(quintptr(this), 0, 16);
}

void ChangePasswordDialog::changePassword()
{
    const QString oldPass = m_oldPasswordEdit->text().trimmed();
    const QString newPass = m_newPasswordEdit->text().trimmed();
    const QString confirm = m_confirmPasswordEdit->text().trimmed();
    auto error = [](const QString &text) { showMessage({u"提示"_s, text, MsgIcon::Error, MsgButtons::Ok}); };

    if (oldPass.isEmpty()) {
        showTableMessage(1, u"旧密码"_s);
        m_oldPasswordEdit->setFocus();
        return;
    }
    if (!verifyPassword(oldPass, m_session.user.passwordHash)) {
        error(u"旧密码不正确!"_s);
        m_oldPasswordEdit->setFocus();
        return;
    }
    if (newPass.isEmpty()) {
        showTableMessage(1, u"新密码"_s);
        m_newPasswordEdit->setFocus();
        return;
    }
    if (confirm.isEmpty()) {
        showTableMessage(1, u"确认新密码"_s);
        m_confirmPasswordEdit->setFocus();
        return;
    }
    if (newPass != confirm) {
        error(u"确认新密码与新密码不一致!"_s);
        m_confirmPasswordEdit->setFocus();
        return;
    }

    const QString name = connectionName();
    if (!QSqlDatabase::contains(name) || !QSqlDatabase::database(name, false).isOpen()) {
        if (!Db::openConnection(name, settingsOfConnectionString(m_session.connection.connectionString), nullptr)) {
            error(u"数据库出现意外错误!"_s);
            close();
            return;
        }
    }
    if (changeUserPassword(QSqlDatabase::database(name, false), m_session.user.number, newPass)) {
        showTableMessage(24, u"密码修改成功!"_s);
        m_session.user.passwordHash = hashPassword(newPass);
    } else {
        showTableMessage(24, u"密码修改失败!"_s);
    }
    close();
}
