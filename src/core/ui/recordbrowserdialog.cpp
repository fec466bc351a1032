#include "core/ui/recordbrowserdialog.h"

#include "core/database.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/rowgridview.h"
#include "core/ui/widgettools.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RecordBrowserDialog::RecordBrowserDialog(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    auto *outer = new QVBoxLayout(this);
    m_toolBar = new QHBoxLayout;
    auto addButton = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        m_toolBar->addWidget(b);
        return b;
    };
    m_addButton = addButton(u"btnAdd"_s, u"增加&N"_s);
    m_editButton = addButton(u"btnEdit"_s, u"修改&E"_s);
    m_deleteButton = addButton(u"btnDelete"_s, u"删除&D"_s);
    m_cancelButton = addButton(u"btnCancel"_s, u"取消&C"_s);
    m_printButton = addButton(u"btnPrint"_s, u"打印&C"_s);
    m_printButton->hide();
    m_excelButton = addButton(u"btnExcel"_s, u"e&Xcel"_s);
    m_exitButton = addButton(u"btnExit"_s, u"退出&Q"_s);
    m_toolBar->addStretch();
    outer->addLayout(m_toolBar);

    auto *body = new QHBoxLayout;
    m_gridColumn = new QVBoxLayout;
    m_grid = new RowGridView(this);
    m_grid->setObjectName(u"grdList"_s);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_gridColumn->addWidget(m_grid);
    body->addLayout(m_gridColumn, 1);
    m_fields = new QWidget(this);
    m_fields->setObjectName(u"pnlFields"_s);
    body->addWidget(m_fields, 1);
    outer->addLayout(body, 1);

    connect(m_addButton, &QPushButton::clicked, this, &RecordBrowserDialog::addRecord);
    connect(m_editButton, &QPushButton::clicked, this, &RecordBrowserDialog::editOrSaveRecord);
    connect(m_deleteButton, &QPushButton::clicked, this, &RecordBrowserDialog::deleteCurrentRecord);
    connect(m_cancelButton, &QPushButton::clicked, this, &RecordBrowserDialog::cancelChange);
    connect(m_excelButton, &QPushButton::clicked, this, &RecordBrowserDialog::exportToExcel);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::close);
    setState(State::Browse);
}

void RecordBrowserDialog::initialise()
{
    m_usable = reload();
}

bool RecordBrowserDialog::reload()
{
    if (!loadList()) {
        m_usable = false;
        close();
        return false;
    }
    setState(State::Browse);
    if (m_grid->model() && m_grid->model()->rowCount() > 0)
        m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
    showCurrentRow(currentRow());
    return true;
}

void RecordBrowserDialog::failAndClose(const QString &reason)
{
    showFailure(reason);
    m_usable = false;
    close();
}

QSqlDatabase RecordBrowserDialog::connection(QString *error) const
{
    QSqlDatabase db = m_session.database();
    if (!db.isValid() || !db.isOpen()) {
        if (error)
            *error = m_session.connection.unavailableReason();
        return {};
    }
    return db;
}

bool RecordBrowserDialog::runChange(const std::function<bool(const QSqlDatabase &db, QString *error)> &change)
{
    QString error;
    const QSqlDatabase db = connection(&error);
    if (db.isValid()) {
        Transaction tx(db);
        if (!tx.isActive())
            error = tx.error();
        else if (change(tx.database(), &error) && tx.commit(&error))
            return true;
    }
    showFailure(error);
    return false;
}

void RecordBrowserDialog::setGridModel(QAbstractItemModel *model)
{
    m_grid->setModel(model);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &RecordBrowserDialog::currentRowChanged);
}

int RecordBrowserDialog::currentRow() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void RecordBrowserDialog::currentRowChanged()
{
    if (m_state == State::Browse)
        showCurrentRow(currentRow());
}

void RecordBrowserDialog::setState(State state)
{
    m_state = state;
    const bool browsing = state == State::Browse;
    m_addButton->setEnabled(browsing);
    m_editButton->setEnabled(true);
    m_editButton->setText(browsing ? u"修改&E"_s : u"保存&S"_s);
    m_deleteButton->setEnabled(browsing);
    m_printButton->setEnabled(browsing);
    m_cancelButton->setEnabled(!browsing);
    // Moving to another row while a record is being typed would lose it.
    m_grid->setEnabled(browsing);
}

void RecordBrowserDialog::addRecord()
{
    if (m_state != State::Browse)
        return;
    setState(State::Insert);
    beginInsert();
}

void RecordBrowserDialog::editOrSaveRecord()
{
    if (m_state == State::Browse) {
        setState(State::Edit);
        beginEdit();
        return;
    }
    if (saveRecord())
        reload();
}

void RecordBrowserDialog::deleteCurrentRecord()
{
    if (m_state == State::Browse && deleteRecord())
        reload();
}

void RecordBrowserDialog::cancelChange()
{
    reload();
}

void RecordBrowserDialog::exportToExcel()
{
    exportGridToExcel(m_grid, m_session.paths.programFolder);
}

void RecordBrowserDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter moves to the next control, as in the program's other forms; multi-
    // line boxes keep their own Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget *w = focusWidget();
        if (!qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QTextEdit *>(w)) {
            focusNextChild();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void execBrowsingWindow(RecordBrowserDialog *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!window->isUsable()) {
        window->close();
        return;
    }
    window->exec();
}
