#include "documents/ui/personsearchpane.h"

#include "core/session.h"
#include "core/ui/searchonenter.h"
#include "subjects/ui/persongrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

void setUpGrid(QTableView *grid, const QList<int> &widths)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(c, widths[c]);
}

PersonSearchPane::PersonSearchPane(Session &session, const QString &groupTitle, QWidget *parent)
    : QWidget(parent), m_session(session)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(groupTitle, this);
    group->setObjectName(u"grpSearch"_s);
    auto *g = new QGridLayout(group);
    m_criteria = addPersonCriteria(g, 0, 50);
    m_countEdit = makeCountEdit(group, u"edtTop"_s, u"10"_s);
    m_queryButton = new QPushButton(u"查询(&R)"_s, group);
    m_queryButton->setObjectName(u"btnQuery"_s);
    g->addWidget(new QLabel(u"显示前："_s, group), 0, 6);
    g->addWidget(m_countEdit, 0, 7);
    g->addWidget(new QLabel(u"条数据"_s, group), 0, 8);
    g->addWidget(m_queryButton, 0, 9);
    m_resultLabel = new QLabel(group);
    m_resultLabel->setObjectName(u"lblResult"_s);
    QPalette red = m_resultLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_resultLabel->setPalette(red);
    g->addWidget(m_resultLabel, 0, 10);
    g->setColumnStretch(10, 1);
    outer->addWidget(group);

    auto *list = new QGroupBox(u"人员列表"_s, this);
    list->setObjectName(u"grpPersons"_s);
    auto *l = new QVBoxLayout(list);
    using C = PersonGrid::Column;
    m_grid = new PersonGrid({C::Number, C::IdCard, C::Name, C::Sex, C::Birth, C::WorkUnit, C::Phone, C::Address}, list);
    m_grid->setObjectName(u"grdPerson"_s);
    l->addWidget(m_grid, 1);
    m_countLabel = new QLabel(list);
    m_countLabel->setObjectName(u"lblCount"_s);
    l->addWidget(m_countLabel);
    outer->addWidget(list, 1);

    connect(m_queryButton, &QPushButton::clicked, this, &PersonSearchPane::searchRequested);
    runSearchOnEnter(group, [this] { Q_EMIT searchRequested(); });
    connect(m_grid, &QTableView::clicked, this,
            [this](const QModelIndex &index) { Q_EMIT personClicked(personIdAt(index), personNumberAt(index)); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT personClicked(personIdAt(index), personNumberAt(index));
    });
    connect(m_grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { Q_EMIT personDoubleClicked(personIdAt(index), personNumberAt(index)); });
}

bool PersonSearchPane::search(QString *error)
{
    const PersonQuery query = m_criteria.query(shownCount(m_countEdit));
    QList<PersonRecord> rows;
    if (!queryPersons(m_session.database(), query, &rows, error))
        return false;
    showRows(rows);
    return true;
}

void PersonSearchPane::showRows(const QList<PersonRecord> &rows)
{
    m_grid->showPersons(rows);
    m_resultLabel->setText(rows.isEmpty() ? u" 0 条匹配记录"_s : QString());
    m_countLabel->setText(u"共 %1 条"_s.arg(rows.size()));
}

int PersonSearchPane::rowCount() const
{
    return m_grid->personCount();
}

QTableView *PersonSearchPane::grid() const
{
    return m_grid;
}

QString PersonSearchPane::personNumberAt(const QModelIndex &index) const
{
    return m_grid->personNumberAt(index);
}

int PersonSearchPane::personIdAt(const QModelIndex &index) const
{
    return m_grid->personIdAt(index);
}
