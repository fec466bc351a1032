#include "documents/ui/documentquerypage.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/rowgridview.h"
#include "core/ui/searchonenter.h"
#include "core/ui/widgettools.h"
#include "documents/ui/documentwindow.h"
#include "documents/ui/personsearchpane.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Hidden columns at the end of both document grids.
constexpr int kHiddenColumns = 2;

QList<QStandardItem *> cellsOf(const QStringList &texts)
{
    QList<QStandardItem *> cells;
    for (const QString &t : texts)
        cells << new QStandardItem(t);
    return cells;
}

// The text under the title "文书名称" in a row of a document grid.
QString documentName(const QTableView *grid, int row)
{
    const QAbstractItemModel *model = grid->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == u"文书名称"_s)
            return model->index(row, c).data().toString();
    }
    return {};
}

QString dayText(const QDateTime &t)
{
    return t.isValid() ? t.toString(u"yyyy-MM-dd"_s) : QString();
}

} // namespace

DocumentQueryPage::DocumentQueryPage(Session &session, DocumentViewFactory viewFactory, QWidget *parent)
    : QWidget(parent), m_session(session), m_viewFactory(std::move(viewFactory))
{
    setObjectName(u"TfrmCQBG_WSCX"_s);
    setWindowTitle(u"文书查询"_s);
    auto *outer = new QVBoxLayout(this);
    // The page sits in the main window's own framed page area.
    outer->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"pgcQuery"_s);
    m_tabs->addTab(buildPersonTab(), u"按人员查"_s);
    m_tabs->addTab(buildDocumentTab(), u"按文书报告查"_s);
    outer->addWidget(m_tabs);
    searchPersons();
}

void DocumentQueryPage::addDocumentButtons(QWidget *tab, QBoxLayout *layout, const QString &suffix)
{
    auto *bar = new QHBoxLayout;
    auto *view = new QPushButton(u"查看文书报告(&V)"_s, tab);
    view->setObjectName(u"btnView"_s + suffix);
    auto *remove = new QPushButton(u"删除文书报告(&D)"_s, tab);
    remove->setObjectName(u"btnDelete"_s + suffix);
    bar->addStretch(1);
    bar->addWidget(view);
    bar->addWidget(remove);
    layout->addLayout(bar);
    connect(view, &QPushButton::clicked, this, &DocumentQueryPage::viewDocument);
    connect(remove, &QPushButton::clicked, this, &DocumentQueryPage::deleteDocument);
}

QTableView *DocumentQueryPage::documentGrid(QWidget *parent, const QString &name, QStandardItemModel *model,
                                            const QList<int> &widths)
{
    auto *grid = new RowGridView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    setUpGrid(grid, widths);
    // Numbers, identity-card numbers and dates whole; the name takes what is left.
    QList<int> whole;
    int stretch = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        if (title == u"序号"_s || title == u"身份证号"_s || title == u"日期"_s)
            whole << c;
        else if (title == u"文书名称"_s)
            stretch = c;
    }
    fitGridColumns(grid, whole, stretch);
    for (int c = 0; c < kHiddenColumns; ++c)
        grid->setColumnHidden(model->columnCount() - 1 - c, true);
    connect(grid, &QTableView::clicked, this, &DocumentQueryPage::documentClicked);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DocumentQueryPage::documentClicked);
    connect(grid, &QTableView::doubleClicked, this, [this] {
        const QModelIndex current = m_persons->grid()->currentIndex();
        if (current.isValid()) {
            m_personId = m_persons->personIdAt(current);
            m_personNumber = m_persons->personNumberAt(current);
        }
    });
    return grid;
}

QWidget *DocumentQueryPage::buildPersonTab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(u"tabPerson"_s);
    auto *l = new QVBoxLayout(tab);
    m_persons = new PersonSearchPane(m_session, u"查询条件（人员相关信息模糊查询）"_s, tab);
    l->addWidget(m_persons, 1);
    auto *group = new QGroupBox(u"文件列表"_s, tab);
    auto *g = new QVBoxLayout(group);
    m_personDocuments = new QStandardItemModel(0, 7, this);
    m_personDocuments->setHorizontalHeaderLabels(
        {u"序号"_s, u"文书名称"_s, u"文号"_s, u"备注"_s, u"日期"_s, u"RYBH"_s, u"id"_s});
    m_personDocumentGrid = documentGrid(group, u"grdPersonDocuments"_s, m_personDocuments, {60, 200, 100, 100, 100});
    g->addWidget(m_personDocumentGrid);
    l->addWidget(group, 1);
    addDocumentButtons(tab, l, u"1"_s);

    connect(m_persons, &PersonSearchPane::searchRequested, this, &DocumentQueryPage::searchPersons);
    connect(m_persons, &PersonSearchPane::personClicked, this, [this](int id, const QString &number) {
        m_personId = id;
        m_personNumber = number;
        if (!listPersonDocuments())
            return;
    });
    connect(m_persons, &PersonSearchPane::personDoubleClicked, this, [this](int id, const QString &number) {
        m_personId = id;
        m_personNumber = number;
    });
    return tab;
}

QWidget *DocumentQueryPage::buildDocumentTab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(u"tabDocument"_s);
    auto *l = new QVBoxLayout(tab);
    auto *group = new QGroupBox(u"查询条件（文书相关信息模糊查询）"_s, tab);
    group->setObjectName(u"grpDocumentSearch"_s);
    auto *g = new QGridLayout(group);
    m_nameEdit = new QLineEdit(group);
    m_nameEdit->setObjectName(u"edtWJM"_s);
    m_nameEdit->setMaxLength(50);
    m_referenceEdit = new QLineEdit(group);
    m_referenceEdit->setObjectName(u"edtWH"_s);
    m_referenceEdit->setMaxLength(8);
    const QDate today = Clock::today();
    m_fromCheck = new QCheckBox(u"创建日期(起)："_s, group);
    m_fromCheck->setObjectName(u"chkFrom"_s);
    m_fromDate = new QDateEdit(today.addDays(-30), group);
    m_fromDate->setObjectName(u"dtpFrom"_s);
    m_toCheck = new QCheckBox(u"至"_s, group);
    m_toCheck->setObjectName(u"chkTo"_s);
    m_toDate = new QDateEdit(today, group);
    m_toDate->setObjectName(u"dtpTo"_s);
    for (QDateEdit *d : {m_fromDate, m_toDate}) {
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
        d->setCalendarPopup(true);
    }
    m_countEdit = makeCountEdit(group, u"edtTop"_s, u"30"_s);
    auto *query = new QPushButton(u"查询(&R)"_s, group);
    query->setObjectName(u"btnQuery2"_s);
    m_resultLabel = new QLabel(group);
    m_resultLabel->setObjectName(u"lblResult2"_s);
    QPalette red = m_resultLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_resultLabel->setPalette(red);
    g->addWidget(new QLabel(u"文件名："_s, group), 0, 0);
    g->addWidget(m_nameEdit, 0, 1);
    g->addWidget(new QLabel(u"文号："_s, group), 0, 2);
    g->addWidget(m_referenceEdit, 0, 3);
    g->addWidget(m_fromCheck, 0, 4);
    g->addWidget(m_fromDate, 0, 5);
    g->addWidget(m_toCheck, 0, 6);
    g->addWidget(m_toDate, 0, 7);
    auto *countLabel = new QLabel(u"显示前："_s, group);
    countLabel->setBuddy(m_countEdit);
    g->addWidget(countLabel, 1, 0);
    // The count reads as one phrase with its unit, the button right after it.
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(m_countEdit);
    countRow->addWidget(new QLabel(u"条数据"_s, group));
    countRow->addWidget(query);
    countRow->addWidget(m_resultLabel, 1);
    g->addLayout(countRow, 1, 1, 1, 7);
    l->addWidget(group);

    auto *list = new QGroupBox(u"文件列表"_s, tab);
    auto *ll = new QVBoxLayout(list);
    m_foundDocuments = new QStandardItemModel(0, 9, this);
    m_foundDocuments->setHorizontalHeaderLabels({u"序号"_s, u"相关人员姓名"_s, u"身份证号"_s, u"文书名称"_s, u"文号"_s,
                                                 u"备注"_s, u"日期"_s, u"RYBH"_s, u"id"_s});
    m_foundDocumentGrid =
        documentGrid(list, u"grdFoundDocuments"_s, m_foundDocuments, {60, 100, 100, 200, 100, 100, 100});
    ll->addWidget(m_foundDocumentGrid);
    l->addWidget(list, 1);
    addDocumentButtons(tab, l, u"2"_s);

    connect(query, &QPushButton::clicked, this, &DocumentQueryPage::searchDocuments);
    runSearchOnEnter(group, [this] { searchDocuments(); });
    return tab;
}

void DocumentQueryPage::reportFailure(const QString &error)
{
    showFailure(Db::failureReason(error));
}

void DocumentQueryPage::searchPersons()
{
    QString error;
    m_personId = 0;
    m_personNumber.clear();
    if (!m_persons->search(&error))
        reportFailure(error);
}

bool DocumentQueryPage::listPersonDocuments()
{
    m_personDocuments->removeRows(0, m_personDocuments->rowCount());
    m_documentNumber.clear();
    if (m_personNumber.isEmpty())
        return true;
    QList<StoredDocument> rows;
    QString error;
    if (!DocumentStore::listForPerson(m_session.database(), m_personNumber, &rows, &error)) {
        reportFailure(error);
        return false;
    }
    for (const StoredDocument &d : rows)
        m_personDocuments->appendRow(
            cellsOf({d.xh, d.wjm, d.wh, d.bz, dayText(d.cjsj), d.rybh, QString::number(d.id)}));
    return true;
}

void DocumentQueryPage::searchDocuments()
{
    if (m_countEdit->text().trimmed().isEmpty())
        m_countEdit->setText(u"20"_s);
    DocumentStore::Query query;
    query.name = m_nameEdit->text();
    query.referenceNumber = m_referenceEdit->text();
    if (m_fromCheck->isChecked())
        query.from = m_fromDate->date();
    if (m_toCheck->isChecked())
        query.to = m_toDate->date();
    query.limit = m_countEdit->text().toInt();
    QList<StoredDocument> rows;
    QString error;
    m_foundDocuments->removeRows(0, m_foundDocuments->rowCount());
    m_documentNumber.clear();
    if (!DocumentStore::search(m_session.database(), query, &rows, &error)) {
        reportFailure(error);
        return;
    }
    for (const StoredDocument &d : rows)
        m_foundDocuments->appendRow(cellsOf(
            {d.xh, d.personName, d.personIdCard, d.wjm, d.wh, d.bz, dayText(d.cjsj), d.rybh, QString::number(d.id)}));
    m_resultLabel->setText(rows.isEmpty() ? u" 0 条匹配记录"_s : QString());
}

void DocumentQueryPage::documentClicked(const QModelIndex &index)
{
    m_documentNumber.clear();
    if (!index.isValid())
        return;
    const int columns = index.model()->columnCount();
    m_documentNumber = index.sibling(index.row(), 0).data().toString();
    m_personNumber = index.sibling(index.row(), columns - kHiddenColumns).data().toString();
}

QTableView *DocumentQueryPage::currentDocumentGrid() const
{
    return m_tabs->currentIndex() == ByPerson ? m_personDocumentGrid : m_foundDocumentGrid;
}

void DocumentQueryPage::viewDocument()
{
    QTableView *grid = currentDocumentGrid();
    if (grid->model()->rowCount() == 0) {
        showMessage({u"提示"_s, u"请选择记录！"_s, MsgIcon::Error, MsgButtons::Ok});
        return;
    }
    // Without a clicked row, the grid's current (first) row is opened.
    if (m_documentNumber.isEmpty())
        documentClicked(grid->currentIndex().isValid() ? grid->currentIndex() : grid->model()->index(0, 0));
    auto *window = new DocumentWindow(m_session, m_viewFactory, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!window->openStored(m_documentNumber, m_personNumber)) {
        delete window;
        return;
    }
    window->exec();
}

void DocumentQueryPage::deleteDocument()
{
    QTableView *grid = currentDocumentGrid();
    if (grid->model()->rowCount() == 0) {
        showMessage({u"提示"_s, u"请选择文书报告文件记录！"_s, MsgIcon::Error, MsgButtons::Ok});
        return;
    }
    const QModelIndex current = grid->currentIndex().isValid() ? grid->currentIndex() : grid->model()->index(0, 0);
    const QString number = current.sibling(current.row(), 0).data().toString();
    if (!confirmDelete(u"文书"_s, documentName(grid, current.row()), number))
        return;
    QString error;
    if (!DocumentStore::remove(m_session.database(), number, &error)) {
        reportFailure(error);
        return;
    }
    if (m_tabs->currentIndex() == ByPerson)
        listPersonDocuments();
    else
        searchDocuments();
}
