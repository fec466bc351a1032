#include "records/ui/transcriptsearchbox.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/ui/datefield.h"
#include "core/ui/widgettools.h"
#include "core/utilities.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TranscriptSearchBox::TranscriptSearchBox(QWidget *parent) : QGroupBox(QStringLiteral("查询条件"), parent)
{
    auto *grid = new QGridLayout(this);
    m_titleEdit = new QLineEdit(this);
    m_titleEdit->setObjectName(QStringLiteral("edtAJMC"));
    m_titleEdit->setMaxLength(Db::kSearchTextMaxLength);
    m_useStartBox = new QCheckBox(QStringLiteral("问话日期(起)："), this);
    m_useStartBox->setObjectName(QStringLiteral("chkKSSJ"));
    m_startDateEdit = new DateField(this);
    m_startDateEdit->setDate(Clock::today().addDays(-60));
    m_startDateEdit->setObjectName(QStringLiteral("dtKSSJ"));
    m_useEndBox = new QCheckBox(QStringLiteral("至"), this);
    m_useEndBox->setObjectName(QStringLiteral("chkJSSJ"));
    m_endDateEdit = new DateField(this);
    m_endDateEdit->setDate(Clock::today());
    m_endDateEdit->setObjectName(QStringLiteral("dtJSSJ"));
    m_kindBox = new QComboBox(this);
    m_kindBox->setObjectName(QStringLiteral("cmbBLLB"));
    m_subjectNameEdit = new QLineEdit(this);
    m_subjectNameEdit->setObjectName(QStringLiteral("edtTHDX_XM"));
    m_subjectNameEdit->setMaxLength(8);
    m_sexBox = new QComboBox(this);
    m_sexBox->setObjectName(QStringLiteral("cmbXB"));
    m_sexBox->addItems({QStringLiteral("全部"), QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("其他")});

    grid->addWidget(new QLabel(QStringLiteral("笔录名称："), this), 0, 0);
    grid->addWidget(m_titleEdit, 0, 1);
    grid->addWidget(m_useStartBox, 0, 2);
    grid->addWidget(m_startDateEdit, 0, 3);
    grid->addWidget(m_useEndBox, 0, 4);
    grid->addWidget(m_endDateEdit, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("笔录类别："), this), 1, 0);
    grid->addWidget(m_kindBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("问话对象姓名："), this), 1, 2);
    grid->addWidget(m_subjectNameEdit, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("性别："), this), 1, 4);
    grid->addWidget(m_sexBox, 1, 5);
}

void TranscriptSearchBox::fillKinds(const QString &dictionaryFile)
{
    const auto kinds = readIniSection(dictionaryFile, QStringLiteral("笔录类别"));
    m_kindBox->clear();
    m_kindBox->addItem(QStringLiteral("全部"));
    for (const auto &entry : kinds)
        m_kindBox->addItem(entry.second);
    selectComboText(m_kindBox, QStringLiteral("全部"));
    selectComboText(m_sexBox, QStringLiteral("全部"));
}

TranscriptSearch TranscriptSearchBox::conditions() const
{
    TranscriptSearch s;
    s.name = m_titleEdit->text();
    s.kind = m_kindBox->currentText();
    s.subjectName = m_subjectNameEdit->text();
    s.sex = m_sexBox->currentText();
    // A ticked but empty date bounds nothing.
    s.start = m_startDateEdit->date();
    s.useStart = m_useStartBox->isChecked() && s.start.isValid();
    s.end = m_endDateEdit->date();
    s.useEnd = m_useEndBox->isChecked() && s.end.isValid();
    return s;
}

void TranscriptSearchBox::focusEndDate()
{
    m_endDateEdit->setFocus();
}
