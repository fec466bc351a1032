#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

// 内容加(解)密: asks for the password that locks or unlocks a transcript body.
// Form TfrmJM (内容加(解)密)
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
    void acceptPassword();

private:
    QLineEdit *m_passwordEdit = nullptr;
    QLineEdit *m_confirmEdit = nullptr;
    QString m_password;
};
