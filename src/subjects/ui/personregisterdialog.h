#pragma once

#include "core/ui/recordbrowserdialog.h"
#include "subjects/persons.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;

// "人员管理": the persons register, kept on the record-browsing window.
class PersonRegisterDialog : public RecordBrowserDialog
{
    Q_OBJECT
public:
    explicit PersonRegisterDialog(Session &session, QWidget *parent = nullptr);

protected:
    bool loadList() override;
    void showCurrentRow(int row) override;
    void beginInsert() override;
    void beginEdit() override;
    bool saveRecord() override;
    bool deleteRecord() override;

private:
    void buildFields();
    void fillDictionaries();
    void setFieldsLocked(bool locked);
    PersonRecord fieldValues() const;
    QList<QWidget *> allFields() const;

    QStandardItemModel *m_model = nullptr;
    QList<PersonRecord> m_rows;

    QLineEdit *m_edtRYBH = nullptr;
    QLineEdit *m_edtXM = nullptr;
    QLineEdit *m_edtCYM = nullptr;
    QComboBox *m_cmbXB = nullptr;
    QDateEdit *m_dtCSRQ = nullptr;
    QComboBox *m_cmbXL = nullptr;
    QLineEdit *m_edtNL = nullptr;
    QComboBox *m_cmbMZ = nullptr;
    QComboBox *m_cmbZZMM = nullptr;
    QLineEdit *m_edtJG = nullptr;
    QComboBox *m_cmbGJ = nullptr;
    QLineEdit *m_edtSFZH = nullptr;
    QPlainTextEdit *m_memZW = nullptr;
    QComboBox *m_cmbZJ = nullptr;
    QPlainTextEdit *m_memGZDW = nullptr;
    QPlainTextEdit *m_memJTZZ = nullptr;
    QPlainTextEdit *m_memLXFS = nullptr;
    QComboBox *m_cmbRDDB = nullptr;
    QCheckBox *m_chkRDSJ = nullptr;
    QDateEdit *m_dtRDSJ = nullptr;
    QCheckBox *m_chkGZSJ = nullptr;
    QDateEdit *m_dtGZSJ = nullptr;
    QPlainTextEdit *m_memGZLL = nullptr;
    QPlainTextEdit *m_memJTCY = nullptr;
};

// The pick lists of the person particulars: the dictionary section of each
// box and the item it selects after filling (empty: none).
struct PersonDictionaryBox
{
    QString objectName;
    QString section;
    QString defaultItem;
};
const QList<PersonDictionaryBox> &personDictionaryBoxes();
