#pragma once

#include "admin/users.h"
#include "core/ui/recordbrowserdialog.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;

// Form TfrmYHGL (用户管理)
// "用户管理": the user accounts. Accounts that have logged in and the
// administrator are never deleted; a reset gives the initial password.
class UserManagementDialog : public RecordBrowserDialog
{
    Q_OBJECT
public:
    explicit UserManagementDialog(Session &session, QWidget *parent = nullptr);

protected:
    bool loadList() override;
    void showCurrentRow(int row) override;
    void beginInsert() override;
    void beginEdit() override;
    bool saveRecord() override;
    bool deleteRecord() override;

private Q_SLOTS:
    void resetPassword();

private:
    void lockFields();
    QString initialPasswordHash() const;

    QStandardItemModel *m_model = nullptr;
    QList<UserRow> m_rows;
    QLineEdit *m_userNumberEdit = nullptr;
    QLineEdit *m_userNameEdit = nullptr;
    QCheckBox *m_activeBox = nullptr;
    QPlainTextEdit *m_remarkEdit = nullptr;
    QPushButton *m_resetPasswordButton = nullptr;
};
