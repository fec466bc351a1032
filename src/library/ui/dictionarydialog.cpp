#include "library/ui/dictionarydialog.h"

#include "core/session.h"
#include "core/ui/widgettools.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QStringList dictionaryCategories(const QString &dictionaryFile)
{
    QStringList out;
    const QStringList hidden = interviewerDictionarySections();
    for (const QString &s : keylist::sectionNames(dictionaryFile)) {
        bool skip = false;
        for (const QString &h : hidden)
            skip = skip || s.compare(h, Qt::CaseInsensitive) == 0;
        if (!skip)
            out.append(s);
    }
    return out;
}

DictionaryDialog::DictionaryDialog(Session &session, QWidget *parent)
    : KeyListDialog(session,
                  {.caption = u"字典管理"_s,
                   .library = std::nullopt,
                   .nameTitle = u"内容"_s,
                   .nameWidth = 160,
                   .numberWidth = 80,
                   .nameLabel = u"内         容："_s,
                   .note = u"注：编号格式为数字."_s,
                   .numberAllowsDot = false,
                   .textBox = false,
                   .duplicateMessage = u"编号或内容重复，请确认！"_s},
                  parent)
{
    setObjectName(u"TfrmZDGL_bd"_s);
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(u"所属类别："_s, this));
    m_cmbSSLB = new QComboBox(this);
    m_cmbSSLB->setObjectName(u"cmbSSLB"_s);
    filter->addWidget(m_cmbSSLB, 1);
    m_btnQuery = new QPushButton(u"查询(&R)"_s, this);
    m_btnQuery->setObjectName(u"btnQuery"_s);
    m_btnQuery->setAutoDefault(false);
    filter->addWidget(m_btnQuery);
    gridColumn()->insertLayout(0, filter);

    m_cmbLB = new QComboBox(fieldsPanel());
    m_cmbLB->setObjectName(u"cmbLB"_s);
    static_cast<QFormLayout *>(fieldsPanel()->layout())->insertRow(0, u"类         别："_s, m_cmbLB);

    const QStringList categories = dictionaryCategories(listFile());
    m_cmbSSLB->addItems(categories);
    m_cmbLB->addItems(categories);
    m_cmbSSLB->setCurrentIndex(categories.size() - 1);
    buildColumns();
    grid()->setColumnWidth(2, 100);
    initialise();
    // Choosing another category lists it.
    connect(m_cmbSSLB, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(m_btnQuery, &QPushButton::clicked, this, [this] { reload(); });
}

QString DictionaryDialog::listFile() const
{
    return session().paths.dictionaryFile();
}

QString DictionaryDialog::listSection() const
{
    return m_cmbSSLB ? m_cmbSSLB->currentText() : QString();
}

QString DictionaryDialog::targetSection() const
{
    return m_cmbLB->currentText();
}

QString DictionaryDialog::rowSection(int row) const
{
    if (row < 0 || row >= model()->rowCount())
        return listSection();
    return model()->item(row, 2)->text();
}

void DictionaryDialog::addExtraColumns(QList<QString> &titles) const
{
    titles.append(u"类别"_s);
}

void DictionaryDialog::fillExtraCells(QList<QStandardItem *> &cells) const
{
    auto *category = new QStandardItem(listSection());
    category->setTextAlignment(Qt::AlignCenter);
    cells.append(category);
}

void DictionaryDialog::showExtraFields(int row)
{
    if (row >= 0 && row < model()->rowCount())
        selectComboText(m_cmbLB, model()->item(row, 2)->text());
    else
        selectComboText(m_cmbLB, listSection());
}

void DictionaryDialog::lockExtraFields(bool insertState)
{
    if (insertState)
        unlockEditControl(m_cmbLB);
    else
        lockEditControl(m_cmbLB);
}
