#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

// 内容加(解)密: asks for the password that locks or unlocks a transcript body.
class LockPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LockPasswordDialog(const QString &instruction, QWidget *parent = nullptr);

    // The confirmed password, set when the dialog was accepted.
    QString password() const { return m_password; }

    // Shows the dialog modally; nothing when it was closed without confirming.
    static std::optional<QString> ask(QWidget *parent, const QString &instruction);

private Q_SLOTS:
    void btnOKClick();

private:
    QLineEdit *m_edtPassword = nullptr;
    QLineEdit *m_edtConfirm = nullptr;
    QString m_password;
};
