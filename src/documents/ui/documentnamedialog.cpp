#include "documents/ui/documentnamedialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kFieldLength = 255; // the columns' width
}

DocumentNameDialog::DocumentNameDialog(const QString &name, const QString &referenceNumber, const QString &remark,
                                       QWidget *parent)
    : QDialog(parent), m_name(name), m_referenceNumber(referenceNumber), m_remark(remark)
{
    setObjectName(u"TfrmCQBG_WJM"_s);
    setWindowTitle(u"请输入要保存的文书报告名称"_s);
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto edit = [this](const QString &objectName, const QString &initial) {
        auto *e = new QLineEdit(initial, this);
        e->setObjectName(objectName);
        e->setMaxLength(kFieldLength);
        e->setMinimumWidth(360);
        return e;
    };
    m_nameEdit = edit(u"edtWJM"_s, u"XXX-文书报告"_s);
    m_referenceEdit = edit(u"edtWH"_s, u"XX字[202300XX]号"_s);
    m_remarkEdit = edit(u"edtBZ"_s, QString());
    form->addRow(u"文书报告名称"_s, m_nameEdit);
    form->addRow(u"文                   号"_s, m_referenceEdit);
    form->addRow(u"备                   注"_s, m_remarkEdit);
    outer->addLayout(form);
    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"btnOK"_s);
    ok->setDefault(true);
    outer->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &DocumentNameDialog::confirm);

    // The boxes show the document's current values.
    m_nameEdit->setText(name);
    m_referenceEdit->setText(referenceNumber);
    m_remarkEdit->setText(remark);
}

void DocumentNameDialog::confirm()
{
    m_name = m_nameEdit->text().trimmed();
    m_referenceNumber = m_referenceEdit->text().trimmed();
    m_remark = m_remarkEdit->text().trimmed();
    m_confirmed = true;
    accept();
}
