#pragma once

#include "core/ui/recordbrowserdialog.h"
#include "subjects/persons.h"
#include "subjects/ui/personfields.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;

// "人员管理": the persons register, kept on the record-browsing window.
// Form TfrmJCDXGL (人员管理)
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
    QLineEdit *line(PersonFields::Part part) const;
    QComboBox *list(PersonFields::Part part) const;
    QPlainTextEdit *memo(PersonFields::Part part) const;

    QStandardItemModel *m_model = nullptr;
    QList<PersonRecord> m_rows;

    PersonFields *m_person = nullptr;
};
