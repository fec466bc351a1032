#include "admin/ui/usermanagementdialog.h"

#include "core/messages.h"
#include "core/passwordhash.h"
#include "core/session.h"
#include "core/ui/widgettools.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
constexpr int kRemarkLength = 20;
}

UserManagementDialog::UserManagementDialog(Session &session, QWidget *parent) : RecordBrowserDialog(session, parent)
{
    setObjectName(u"TfrmYHGL"_s);
    setWindowTitle(u"用户管理"_s);
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({u"用户编号"_s, u"用户名称"_s, u"是否有效"_s});
    setGridModel(m_model);
    grid()->setColumnWidth(0, 60);
    grid()->setColumnWidth(1, 80);
    grid()->setColumnWidth(2, 60);
    fitGridColumns(grid(), {0, 2}, 1);

    auto *form = new QFormLayout(fieldsPanel());
    m_userNumberEdit = new QLineEdit(fieldsPanel());
    m_userNumberEdit->setObjectName(u"edtYHBH"_s);
    m_userNumberEdit->setMaxLength(6);
    form->addRow(u"用户编号："_s, m_userNumberEdit);
    m_userNameEdit = new QLineEdit(fieldsPanel());
    m_userNameEdit->setObjectName(u"edtYHMC"_s);
    m_userNameEdit->setMaxLength(20);
    form->addRow(u"用户名称："_s, m_userNameEdit);
    m_activeBox = new QCheckBox(fieldsPanel());
    m_activeBox->setObjectName(u"chkSFYX"_s);
    form->addRow(u"是否有效："_s, m_activeBox);
    m_remarkEdit = new QPlainTextEdit(fieldsPanel());
    m_remarkEdit->setObjectName(u"memBZ"_s);
    m_remarkEdit->setMaximumHeight(60);
    connect(m_remarkEdit, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = m_remarkEdit->toPlainText();
        if (t.size() > kRemarkLength)
            m_remarkEdit->setPlainText(t.left(kRemarkLength));
    });
    form->addRow(u"备    注："_s, m_remarkEdit);
    m_resetPasswordButton = new QPushButton(u"密码重置"_s, fieldsPanel());
    m_resetPasswordButton->setObjectName(u"btnResetPassword"_s);
    m_resetPasswordButton->setAutoDefault(false);
    form->addRow(m_resetPasswordButton);
    auto *note = new QLabel(u"注：登录初始密码为'%1'"_s.arg(session.initialPassword()), fieldsPanel());
    note->setObjectName(u"lblNote"_s);
    form->addRow(note);
    connect(m_resetPasswordButton, &QPushButton::clicked, this, &UserManagementDialog::resetPassword);
    resize(640, 420);
    initialise();
}

bool UserManagementDialog::loadList()
{
    QString error;
    const QSqlDatabase db = connection(&error);
    if (!db.isValid() || !listUsers(db, &m_rows, &error)) {
        showFailure(error);
        return false;
    }
    m_model->removeRows(0, m_model->rowCount());
    for (const UserRow &u : std::as_const(m_rows)) {
        auto *active = new QStandardItem(userActiveText(u.sfyx));
        active->setTextAlignment(Qt::AlignCenter);
        m_model->appendRow({new QStandardItem(u.yhbh), new QStandardItem(u.yhmc), active});
    }
    return true;
}

void UserManagementDialog::lockFields()
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_userNumberEdit, m_userNameEdit, m_activeBox, m_remarkEdit})
        lockEditControl(w);
}

void UserManagementDialog::showCurrentRow(int row)
{
    lockFields();
    const bool has = row >= 0 && row < m_rows.size();
    const UserRow u = has ? m_rows[row] : UserRow();
    m_userNumberEdit->setText(u.yhbh);
    m_userNameEdit->setText(u.yhmc);
    m_remarkEdit->setPlainText(u.bz);
    m_activeBox->setChecked(u.sfyx != 0);
    m_resetPasswordButton->setEnabled(!m_rows.isEmpty());
}

void UserManagementDialog::beginInsert()
{
    m_userNumberEdit->clear();
    m_userNameEdit->clear();
    m_remarkEdit->clear();
    m_activeBox->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{m_userNumberEdit, m_userNameEdit, m_activeBox, m_remarkEdit})
        unlockEditControl(w);
    m_resetPasswordButton->setEnabled(false);
    m_userNumberEdit->setFocus();
}

void UserManagementDialog::beginEdit()
{
    unlockEditControl(m_userNameEdit);
    unlockEditControl(m_activeBox);
    m_resetPasswordButton->setEnabled(false);
    m_userNameEdit->setFocus();
}

QString UserManagementDialog::initialPasswordHash() const
{
    return hashPassword(session().initialPassword());
}

bool UserManagementDialog::saveRecord()
{
    UserRow user;
    user.yhbh = m_userNumberEdit->text().trimmed();
    user.yhmc = m_userNameEdit->text().trimmed();
    if (user.yhbh.isEmpty()) {
        showTableMessage(1, u"用户编号"_s);
        m_userNumberEdit->setFocus();
        return false;
    }
    if (user.yhmc.isEmpty()) {
        showTableMessage(1, u"用户名称"_s);
        m_userNameEdit->setFocus();
        return false;
    }
    user.bz = m_remarkEdit->toPlainText();
    if (user.bz.isEmpty())
        user.bz = u" "_s;
    user.sfyx = m_activeBox->isChecked() ? 1 : 0;
    if (state() == State::Edit)
        return runChange([&](const QSqlDatabase &db, QString *error) { return updateUser(db, user, error); });

    QString error;
    const QSqlDatabase db = connection(&error);
    bool exists = false;
    if (!db.isValid() || !userExists(db, user.yhbh, &exists, &error)) {
        failAndClose(error);
        return false;
    }
    if (exists) {
        showMessage({u"提示"_s, u"用户编号重复，请重新输入!"_s, MsgIcon::Error, MsgButtons::Ok});
        m_userNumberEdit->setFocus();
        return false;
    }
    const QString hash = initialPasswordHash();
    return runChange([&](const QSqlDatabase &tx, QString *e) { return insertUser(tx, user, hash, e); });
}

bool UserManagementDialog::deleteRecord()
{
    const QString number = m_userNumberEdit->text().trimmed();
    if (number.isEmpty())
        return false;
    if (isAdministratorNo(number)) {
        showMessage({u"提示"_s, u"管理员不能删除!"_s, MsgIcon::Information, MsgButtons::Ok});
        return false;
    }
    if (!confirmDelete(u"用户"_s, m_userNameEdit->text(), number))
        return false;
    QString error;
    const QSqlDatabase db = connection(&error);
    bool loggedIn = false;
    if (!db.isValid() || !userHasLoggedIn(db, number, &loggedIn, &error)) {
        failAndClose(error);
        return false;
    }
    if (loggedIn) {
        showMessage({u"提示"_s, u"该用户已使用,不能删除!"_s, MsgIcon::Error, MsgButtons::Ok});
        return false;
    }
    return runChange([&](const QSqlDatabase &tx, QString *e) { return deleteUser(tx, number, e); });
}

void UserManagementDialog::resetPassword()
{
    const QString number = m_userNumberEdit->text().trimmed();
    if (number.isEmpty() || state() != State::Browse)
        return;
    const QString hash = initialPasswordHash();
    if (!runChange([&](const QSqlDatabase &db, QString *error) { return setUserPassword(db, number, hash, error); }))
        return;
    reload();
    showMessage({u"提示"_s, u"密码重置成功!"_s, MsgIcon::Information, MsgButtons::Ok});
}
