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
    for (const QString &s : KeyList::sectionNames(dictionaryFile)) {
        bool skip = false;
        for (const QString &h : hidden)
            skip = skip || s.compare(h, Qt::CaseInsensitive) == 0;
        if (!skip)
            out.append(s);
    }
    return out;
}

DictionaryDialog::DictionaryDialog(Construction construction, Session &session, QWidget *parent)
    : KeyListDialog(construction, session,
                    {.caption = u"字典管理"_s,
                     .library = std::nullopt,
                     .nameTitle = u"内容"_s,
                     .nameWidth = 160,
                     .numberWidth = 80,
                     .nameLabel = u"内         容："_s,
                     .note = u"注：编号格式为数字."_s,
                     .numberAllowsDot = false,
                     .textBox = false,
                     .duplicateMessage = u"编号或内容重复，请确认！"_s,
                     .confirmDelete = false,
                     .extraColumns = {{u"类别"_s, 100}}},
                    parent)
{
    setObjectName(u"TfrmZDGL_bd"_s);
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(u"所属类别："_s, this));
    m_categoryFilterBox = new QComboBox(this);
    m_categoryFilterBox->setObjectName(u"cmbSSLB"_s);
    filter->addWidget(m_categoryFilterBox, 1);
    m_queryButton = new QPushButton(u"查询(&R)"_s, this);
    m_queryButton->setObjectName(u"btnQuery"_s);
    m_queryButton->setAutoDefault(false);
    filter->addWidget(m_queryButton);
    gridColumn()->insertLayout(0, filter);

    m_categoryBox = new QComboBox(fieldsPanel());
    m_categoryBox->setObjectName(u"cmbLB"_s);
    static_cast<QFormLayout *>(fieldsPanel()->layout())->insertRow(0, u"类         别："_s, m_categoryBox);

    const QStringList categories = dictionaryCategories(session.paths.dictionaryFile());
    m_categoryFilterBox->addItems(categories);
    m_categoryBox->addItems(categories);
    m_categoryFilterBox->setCurrentIndex(categories.size() - 1);
    // Choosing another category lists it.
    connect(m_categoryFilterBox, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(m_queryButton, &QPushButton::clicked, this, [this] { reload(); });
}

QString DictionaryDialog::listFile() const
{
    return session().paths.dictionaryFile();
}

QString DictionaryDialog::listSection() const
{
    return m_categoryFilterBox ? m_categoryFilterBox->currentText() : QString();
}

QString DictionaryDialog::targetSection() const
{
    return m_categoryBox->currentText();
}

QString DictionaryDialog::rowSection(int row) const
{
    if (row < 0 || row >= model()->rowCount())
        return listSection();
    return model()->item(row, 2)->text();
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
        selectComboText(m_categoryBox, model()->item(row, 2)->text());
    else
        selectComboText(m_categoryBox, listSection());
}

void DictionaryDialog::lockExtraFields(bool insertState)
{
    if (insertState)
        unlockEditControl(m_categoryBox);
    else
        lockEditControl(m_categoryBox);
}
