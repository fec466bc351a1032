#pragma once

#include <QDialog>

class QLineEdit;

// Form TfrmCQBG_WJM (请输入要保存的文书报告名称)
// Asks for the name, reference number and remark of a document being stored.
class DocumentNameDialog : public QDialog
{
    Q_OBJECT
public:
    DocumentNameDialog(const QString &name, const QString &referenceNumber, const QString &remark,
                       QWidget *parent = nullptr);

    bool isConfirmed() const { return m_confirmed; }
    QString name() const { return m_name; }
    QString referenceNumber() const { return m_referenceNumber; }
    QString remark() const { return m_remark; }

private:
    void confirm();

    bool m_confirmed = false;
    QString m_name;
    QString m_referenceNumber;
    QString m_remark;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_referenceEdit = nullptr;
    QLineEdit *m_remarkEdit = nullptr;
};
