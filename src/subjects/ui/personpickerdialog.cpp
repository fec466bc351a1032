#include "subjects/ui/personpickerdialog.h"

#include "core/messages.h"
#include "core/session.h"
#include "core/ui/recordbrowserdialog.h"
#include "core/ui/searchonenter.h"
#include "subjects/ui/persongrid.h"
#include "subjects/ui/personregisterdialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PersonPickerDialog::PersonPickerDialog(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(u"TfrmRYCXS"_s);
    setWindowTitle(u"人员查询"_s);
    auto *outer = new QVBoxLayout(this);

    auto *group = new QGroupBox(u"查询条件(支持模糊查询)"_s, this);
    auto *g = new QGridLayout(group);
    m_criteria = addPersonCriteria(g, 0, 8);
    m_countEdit = makeCountEdit(group, u"edtCount"_s, u"10"_s);
    g->addWidget(new QLabel(u"显示："_s, group), 1, 0);
    g->addWidget(m_countEdit, 1, 1);
    g->addWidget(new QLabel(u"条数据"_s, group), 1, 2);
    m_queryButton = new QPushButton(u"查询(&R)"_s, group);
    m_queryButton->setObjectName(u"btnQuery"_s);
    m_cancelButton = new QPushButton(u"取消(&C)"_s, group);
    m_cancelButton->setObjectName(u"btnCancel"_s);
    m_cancelButton->setAutoDefault(false);
    m_manageButton = new QPushButton(u"人员管理(&M)"_s, group);
    m_manageButton->setObjectName(u"btnManage"_s);
    m_manageButton->setAutoDefault(false);
    g->addWidget(m_queryButton, 1, 3);
    g->addWidget(m_cancelButton, 1, 4);
    g->addWidget(m_manageButton, 1, 5);
    outer->addWidget(group);

    auto *resultLine = new QHBoxLayout;
    resultLine->addWidget(new QLabel(u"查询结果： "_s, this));
    m_resultLabel = new QLabel(this);
    m_resultLabel->setObjectName(u"lblResult"_s);
    QPalette red = m_resultLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_resultLabel->setPalette(red);
    resultLine->addWidget(m_resultLabel, 1);
    outer->addLayout(resultLine);

    using C = PersonGrid::Column;
    m_grid = new PersonGrid({C::Number, C::IdCard, C::Name, C::Sex, C::Birth, C::Phone}, this);
    m_grid->setObjectName(u"grdPersons"_s);
    outer->addWidget(m_grid, 1);

    auto *foot = new QHBoxLayout;
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(u"lblCount"_s);
    foot->addWidget(m_countLabel);
    auto *note = new QLabel(u"注：双击要选择的人员。"_s, this);
    note->setObjectName(u"lblNote"_s);
    foot->addWidget(note, 1);
    m_exitButton = new QPushButton(u"退出(&X)"_s, this);
    m_exitButton->setObjectName(u"btnExit"_s);
    m_exitButton->setAutoDefault(false);
    foot->addWidget(m_exitButton);
    outer->addLayout(foot);

    connect(m_queryButton, &QPushButton::clicked, this, &PersonPickerDialog::runQueryFromFields);
    connect(m_cancelButton, &QPushButton::clicked, this, &PersonPickerDialog::repeatLastQuery);
    connect(m_manageButton, &QPushButton::clicked, this, &PersonPickerDialog::openRegister);
    connect(m_exitButton, &QPushButton::clicked, this, &PersonPickerDialog::exitWithoutPick);
    connect(m_grid, &QTableView::doubleClicked, this, &PersonPickerDialog::pickRow);
    // From the keyboard: Enter on a row of the grid picks it as a double-click
    // does (and does not run the query again).
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *enter = new QShortcut(key, m_grid);
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, [this] { pickRow(m_grid->currentIndex()); });
    }
    m_queryButton->setDefault(true);
    runSearchOnEnter(group, [this] { runQueryFromFields(); });
    resize(760, 480);

    // The newest persons are shown when the window opens.
    m_lastQuery.limit = m_countEdit->text().toInt();
    m_usable = runQuery(m_lastQuery);
}

bool PersonPickerDialog::pick(QWidget *parent, Session &session, PersonRecord *out)
{
    PersonPickerDialog window(session, parent);
    if (!window.isUsable())
        return false;
    window.exec();
    if (window.result().isEmpty())
        return false;
    const QSqlDatabase db = session.database();
    bool found = false;
    QString error;
    if (!findPersonByNumber(db, window.result(), out, &found, &error)) {
        showFailure(error);
        return false;
    }
    return found;
}

bool PersonPickerDialog::runQuery(const PersonQuery &query)
{
    QString error;
    const QSqlDatabase db = m_session.database();
    if (!db.isValid() || !queryPersons(db, query, &m_rows, &error)) {
        showFailure(error.isEmpty() ? m_session.connection.unavailableReason() : error);
        m_usable = false;
        close();
        return false;
    }
    showRows();
    m_resultLabel->setText(m_rows.isEmpty() ? u" 0 条匹配记录"_s : QString());
    return true;
}

void PersonPickerDialog::showRows()
{
    m_grid->showPersons(m_rows);
    m_countLabel->setText(u"共 %1 人"_s.arg(m_rows.size()));
}

void PersonPickerDialog::runQueryFromFields()
{
    m_lastQuery = m_criteria.query(shownCount(m_countEdit));
    runQuery(m_lastQuery);
}

void PersonPickerDialog::repeatLastQuery()
{
    runQuery(m_lastQuery);
}

void PersonPickerDialog::openRegister()
{
    execBrowsingWindow(new PersonRegisterDialog(m_session, this));
    runQuery(m_lastQuery);
}

void PersonPickerDialog::exitWithoutPick()
{
    m_result.clear();
    reject();
}

void PersonPickerDialog::pickRow(const QModelIndex &index)
{
    if (!index.isValid() || m_rows.isEmpty())
        return;
    m_result = m_grid->personNumberAt(index);
    Q_EMIT personPicked(m_result);
    accept();
}
