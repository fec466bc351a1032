#pragma once

#include "library/ui/keylistdialog.h"

class QComboBox;
class QPushButton;

// Form TfrmZDGL_bd (字典管理)
// "字典管理": the pick lists of the dictionary file, one section at a time.
// The remembered interviewer particulars are not offered.
class DictionaryDialog : public KeyListDialog
{
    Q_OBJECT
public:
    // Made by KeyListDialog::create<DictionaryDialog>(session, parent).
    DictionaryDialog(Construction construction, Session &session, QWidget *parent = nullptr);

protected:
    QString listFile() const override;
    QString listSection() const override;
    QString targetSection() const override;
    QString rowSection(int row) const override;
    void fillExtraCells(QList<QStandardItem *> &cells) const override;
    void showExtraFields(int row) override;
    void lockExtraFields(bool insertState) override;

private:
    QComboBox *m_categoryFilterBox = nullptr; // filter "所属类别："
    QComboBox *m_categoryBox = nullptr;       // category of the entry
    QPushButton *m_queryButton = nullptr;
};

// The categories the dictionary window offers, in file order.
QStringList dictionaryCategories(const QString &dictionaryFile);
