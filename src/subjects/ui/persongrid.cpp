#include "subjects/ui/persongrid.h"

#include "core/dateformats.h"
#include "core/ui/widgettools.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace {

struct ColumnFormat
{
    QString title;
    int width;
};

ColumnFormat format(PersonGrid::Column column)
{
    using C = PersonGrid::Column;
    switch (column) {
    case C::Number:
        return {u"编号"_s, 80};
    case C::IdCard:
        return {u"身份证号"_s, 100};
    case C::Name:
        return {u"姓名"_s, 140};
    case C::Sex:
        return {u"性别"_s, 60};
    case C::Birth:
        return {u"出生日期"_s, 100};
    case C::WorkUnit:
        return {u"单位"_s, 150};
    case C::Phone:
        return {u"联系方式"_s, 160};
    case C::Address:
        return {u"居住地址"_s, 150};
    }
    return {};
}

QString cell(const PersonRecord &p, PersonGrid::Column column)
{
    using C = PersonGrid::Column;
    switch (column) {
    case C::Number:
        return p.rybh;
    case C::IdCard:
        return p.sfzm;
    case C::Name:
        return p.xm;
    case C::Sex:
        return p.xb;
    case C::Birth:
        return p.csrq.isValid() ? p.csrq.toString(DateFormats::date()) : QString();
    case C::WorkUnit:
        return p.gzdw;
    case C::Phone:
        return p.lxfs;
    case C::Address:
        return p.jtzz;
    }
    return {};
}

} // namespace

PersonGrid::PersonGrid(const QList<Column> &columns, QWidget *parent) : RowGridView(parent), m_columns(columns)
{
    m_model = new QStandardItemModel(0, int(columns.size()) + 1, this);
    QStringList titles;
    for (Column c : columns)
        titles << format(c).title;
    titles << u"id"_s;
    m_model->setHorizontalHeaderLabels(titles);
    auto *sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(m_model);
    setModel(sorted);
    setSortingEnabled(true);
    sortByColumn(-1, Qt::AscendingOrder);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int c = 0; c < columns.size(); ++c)
        setColumnWidth(c, format(columns[c]).width);
    setColumnHidden(int(columns.size()), true);
    // Numbers and dates whole; the last shown column takes what is left.
    QList<int> whole;
    for (Column c : {Column::Number, Column::IdCard, Column::Sex, Column::Birth}) {
        if (columns.contains(c))
            whole << int(columns.indexOf(c));
    }
    fitGridColumns(this, whole, int(columns.size()) - 1);
}

void PersonGrid::showPersons(const QList<PersonRecord> &persons)
{
    m_model->removeRows(0, m_model->rowCount());
    for (const PersonRecord &p : persons) {
        QList<QStandardItem *> cells;
        for (Column c : std::as_const(m_columns))
            cells << new QStandardItem(cell(p, c).trimmed());
        cells << new QStandardItem(QString::number(p.id));
        m_model->appendRow(cells);
    }
}

int PersonGrid::personCount() const
{
    return m_model->rowCount();
}

QString PersonGrid::personNumberAt(const QModelIndex &index) const
{
    const int column = int(m_columns.indexOf(Column::Number));
    return index.isValid() && column >= 0 ? index.sibling(index.row(), column).data().toString().trimmed() : QString();
}

int PersonGrid::personIdAt(const QModelIndex &index) const
{
    return index.isValid() ? index.sibling(index.row(), int(m_columns.size())).data().toInt() : 0;
}
