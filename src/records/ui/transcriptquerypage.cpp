#include "records/ui/transcriptquerypage.h"

#include "authoring/transcripthistory.h"
#include "authoring/ui/editorhost.h"
#include "authoring/ui/transcripteditor.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/searchonenter.h"
#include "core/ui/widgettools.h"
#include "core/utilities.h"
#include "records/ui/transcripthistorydialog.h"
#include "records/ui/transcriptpagemodel.h"
#include "records/ui/transcriptsearchbox.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSqlDatabase>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kSelectFirst = QStringLiteral("请选择谈话记录！");
const QString kCloseEditorFirst = QStringLiteral("请先关闭谈话笔录窗口！");

void errorMessage(const QString &text)
{
    showMessage({QStringLiteral("提示"), text, MsgIcon::Error, MsgButtons::Ok});
}

QPushButton *makeButton(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel *numberLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color: red;"));
    return l;
}

} // namespace

TranscriptQueryPage::TranscriptQueryPage(Session &session, EditorHost &editors, QWidget *parent)
    : QWidget(parent), m_session(session), m_editors(editors)
{
    setObjectName(QStringLiteral("TfrmBLCX"));
    setWindowTitle(QStringLiteral("笔录查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    m_searchBox->fillKinds(m_session.paths.dictionaryFile());
    runSearch();
}

// The commands above the grid.
QHBoxLayout *TranscriptQueryPage::buildCommands()
{
    auto *commands = new QHBoxLayout;
    struct Command
    {
        const char16_t *text;
        const char *name;
        void (TranscriptQueryPage::*slot)();
    };
    const Command list[] = {
        {u"查询(&R)", "btnSearch", &TranscriptQueryPage::search},
        {u"新建(&N)", "btnNew", &TranscriptQueryPage::newTranscript},
        {u"再次问话(&V)", "btnReAsk", &TranscriptQueryPage::reAsk},
        {u"修改(&M)", "btnEdit", &TranscriptQueryPage::correctTranscript},
        {u"删除(&D)", "btnDelete", &TranscriptQueryPage::deleteTranscript},
        {u"浏览录音录像文件", "btnRecordings", &TranscriptQueryPage::showRecordings},
        {u"历史版本", "btnHistory", &TranscriptQueryPage::showHistory},
    };
    for (const Command &c : list) {
        QPushButton *b = makeButton(QString::fromUtf16(c.text), c.name, this);
        connect(b, &QPushButton::clicked, this, c.slot);
        commands->addWidget(b);
    }
    QPushButton *exports = makeButton(QStringLiteral("浏览导出文件"), "btnBrowseExports", this);
    connect(exports, &QPushButton::clicked, this, [this] { Q_EMIT folderRequested(m_session.paths.exportFolder()); });
    commands->addWidget(exports);
    QPushButton *blank = makeButton(QStringLiteral("新建空白笔录"), "btnBlank", this);
    blank->hide();
    connect(blank, &QPushButton::clicked, this, &TranscriptQueryPage::blankTranscriptRequested);
    QPushButton *excel = makeButton(QStringLiteral("导出Excel(E)"), "btnExcel", this);
    excel->hide();
    connect(excel, &QPushButton::clicked, this, [this] { exportGridToExcel(m_grid, m_session.paths.programFolder); });
    commands->addStretch();
    return commands;
}

// The grid of the found transcripts.
void TranscriptQueryPage::buildGrid()
{
    m_model = new TranscriptPageModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdResult"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnHidden(TranscriptPageModel::kShownColumns - 1, true);
    for (int c = 0; c < TranscriptPageModel::kShownColumns - 1; ++c)
        m_grid->setColumnWidth(c, TranscriptPageModel::columnWidth(c));
    // Times, counts and dates whole; the title takes what is left.
    fitGridColumns(m_grid, {1, 2, 3, 5, 6}, 0);
    connect(m_grid, &QTableView::clicked, this, &TranscriptQueryPage::selectRow);
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_selectedId = m_model->idAt(selectedRow()); });
    connect(m_grid, &QTableView::doubleClicked, this, &TranscriptQueryPage::openContent);
    // From the keyboard: Enter on a row does what a double-click does.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *enter = new QShortcut(key, m_grid);
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, [this] { openContent(m_grid->currentIndex()); });
    }
}

// Paging below the grid: the page, the counts, the page size and the page buttons.
QHBoxLayout *TranscriptQueryPage::buildPager()
{
    auto *pager = new QHBoxLayout;
    m_pageLabel = numberLabel("lblPage", this);
    m_pageCountLabel = numberLabel("lblPageCount", this);
    m_recordCountLabel = numberLabel("lblCount", this);
    m_pageSizeEdit = new QLineEdit(QStringLiteral("10"), this);
    m_pageSizeEdit->setObjectName(QStringLiteral("edtPageSize"));
    m_pageSizeEdit->setAccessibleName(QStringLiteral("每页条数"));
    m_pageSizeEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pageSizeEdit));
    m_pageSizeEdit->setMaximumWidth(60);
    connect(m_pageSizeEdit, &QLineEdit::textEdited, this, &TranscriptQueryPage::pageSizeEdited);
    runSearchOnEnter(m_searchBox, [this] { search(); });
    runSearchOnEnter(m_pageSizeEdit, [this] { search(); });
    m_firstPageButton = makeButton(QStringLiteral("首页"), "btnFirst", this);
    m_previousPageButton = makeButton(QStringLiteral("上一页"), "btnPrev", this);
    m_nextPageButton = makeButton(QStringLiteral("下一页"), "btnNext", this);
    m_lastPageButton = makeButton(QStringLiteral("尾页"), "btnLast", this);
    connect(m_firstPageButton, &QPushButton::clicked, this, &TranscriptQueryPage::firstPage);
    connect(m_previousPageButton, &QPushButton::clicked, this, &TranscriptQueryPage::previousPage);
    connect(m_nextPageButton, &QPushButton::clicked, this, &TranscriptQueryPage::nextPage);
    connect(m_lastPageButton, &QPushButton::clicked, this, &TranscriptQueryPage::lastPage);
    pager->addWidget(new QLabel(QStringLiteral("第"), this));
    pager->addWidget(m_pageLabel);
    pager->addWidget(new QLabel(QStringLiteral("页"), this));
    pager->addSpacing(12);
    pager->addWidget(new QLabel(QStringLiteral("共"), this));
    pager->addWidget(m_pageCountLabel);
    pager->addWidget(new QLabel(QStringLiteral("页"), this));
    pager->addSpacing(12);
    pager->addWidget(new QLabel(QStringLiteral("共"), this));
    pager->addWidget(m_recordCountLabel);
    pager->addWidget(new QLabel(QStringLiteral("条"), this));
    pager->addSpacing(12);
    pager->addWidget(m_pageSizeEdit);
    pager->addWidget(new QLabel(QStringLiteral("条/页"), this));
    pager->addStretch();
    for (QPushButton *b : {m_firstPageButton, m_previousPageButton, m_nextPageButton, m_lastPageButton})
        pager->addWidget(b);
    return pager;
}

void TranscriptQueryPage::buildControls()
{
    m_searchBox = new TranscriptSearchBox(this);

    QHBoxLayout *commands = buildCommands();
    // The exchange commands on a row of their own, so that the page fits a small screen.
    auto *exchange = new QHBoxLayout;
    addExchangeCommands(exchange);
    exchange->addStretch();

    buildGrid();
    QHBoxLayout *pager = buildPager();

    m_resultLabel = new QLabel(this);
    m_resultLabel->setObjectName(QStringLiteral("lblResult"));
    m_resultLabel->setStyleSheet(QStringLiteral("color: red;"));
    m_busyLabel = new QLabel(QStringLiteral("正在导出，请稍后..."), m_grid);
    m_busyLabel->setObjectName(QStringLiteral("lblBusy"));
    m_busyLabel->setStyleSheet(QStringLiteral("background: #fff8dc; color: red; padding: 8px;"));
    m_busyLabel->adjustSize();
    m_busyLabel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_searchBox);
    layout->addLayout(commands);
    layout->addLayout(exchange);
    layout->addWidget(m_resultLabel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(pager);
}

void TranscriptQueryPage::search()
{
    runSearch();
}

void TranscriptQueryPage::runSearch()
{
    TranscriptSearch s = m_searchBox->conditions();
    s.userNo = m_session.user.number;
    FilterError filterError = FilterError::None;
    const SqlFilter filter = buildTranscriptFilter(s, &filterError);
    if (filterError == FilterError::EndBeforeStart) {
        errorMessage(QStringLiteral("问话日期（止）不能早于问话日期（起），请重新输入!"));
        m_searchBox->focusEndDate();
        return;
    }

    if (m_pageSizeEdit->text().trimmed().isEmpty() ||
        effectivePageSize(m_pageSizeEdit->text()) != m_pageSizeEdit->text().trimmed().toInt()) {
        // Blank or 0 becomes the default; a huge size is capped.
        m_pageSizeEdit->setText(QString::number(effectivePageSize(m_pageSizeEdit->text())));
    }
    m_pageSize = effectivePageSize(m_pageSizeEdit->text());
    m_resultLabel->clear();

    QSqlDatabase db = m_session.database();
    QString error;
    const qint64 total = m_pager.count(db, filter, &error);
    if (total < 0) {
        failAndClose(error);
        return;
    }
    m_recordCount = total;
    if (total == 0) {
        m_pageCount = 0;
        m_currentPage = 0;
        m_model->setRows({});
        m_selectedId.clear();
        showNumbers();
        updateNavigation();
        m_currentPage = 1;
        return;
    }
    m_pageCount = ::pageCount(total, m_pageSize);
    m_currentPage = std::clamp(m_currentPage, 1, m_pageCount);
    QList<QVariantList> rows;
    if (!m_pager.pageRows(db, filter, m_currentPage, m_pageSize, total, &rows, &error)) {
        failAndClose(error);
        return;
    }
    // The new rows come without a selection: commands wait for the user to pick one.
    m_model->setRows(rows);
    m_selectedId.clear();
    showNumbers();
    updateNavigation();
}

void TranscriptQueryPage::showNumbers()
{
    m_pageLabel->setText(QString::number(m_currentPage));
    m_pageCountLabel->setText(QString::number(m_pageCount));
    m_recordCountLabel->setText(QString::number(m_recordCount));
}

void TranscriptQueryPage::updateNavigation()
{
    const bool single = m_pageCount <= 1;
    const bool first = m_currentPage <= 1;
    const bool last = m_currentPage >= m_pageCount;
    m_firstPageButton->setEnabled(!single && !first);
    m_previousPageButton->setEnabled(!single && !first);
    m_nextPageButton->setEnabled(!single && !last);
    m_lastPageButton->setEnabled(!single && !last);
}

void TranscriptQueryPage::failAndClose(const QString &error)
{
    showFailure(error);
    // Closed once the current command has returned (the window may still be
    // in its constructor).
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

int TranscriptQueryPage::selectedRow() const
{
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool TranscriptQueryPage::hasSelection()
{
    if (m_model->rowCount() == 0 || m_selectedId.isEmpty() || selectedRow() < 0) {
        errorMessage(kSelectFirst);
        return false;
    }
    return true;
}

bool TranscriptQueryPage::editorShowing() const
{
    const TranscriptEditor *editor = m_editors.openedEditor();
    return editor && editor->isVisible();
}

void TranscriptQueryPage::newTranscript()
{
    m_selectedId.clear();
    m_editors.openEditor(EditorRequest{});
}

void TranscriptQueryPage::correctTranscript()
{
    if (!hasSelection())
        return;
    m_editors.openEditor(EditorRequest{m_selectedId, EditorRequest::Mode::Correct});
}

void TranscriptQueryPage::reAsk()
{
    if (!hasSelection())
        return;
    m_editors.openEditor(EditorRequest{m_selectedId, EditorRequest::Mode::ReAsk});
}

void TranscriptQueryPage::deleteTranscript()
{
    if (editorShowing()) {
        errorMessage(kCloseEditorFirst);
        return;
    }
    if (!hasSelection())
        return;
    const int row = m_model->rowOfId(m_selectedId);
    if (!confirmDelete(QStringLiteral("笔录"), m_model->titleAt(row), m_model->numberAt(row)))
        return;
    QString error;
    if (!TranscriptHistory::remove(m_session.database(), m_selectedId, m_session.user.number, Clock::now(), &error)) {
        failAndClose(error);
        return;
    }
    m_selectedId.clear();
    runSearch();
}

void TranscriptQueryPage::showHistory()
{
    if (!hasSelection())
        return;
    auto *dialog = new TranscriptHistoryDialog(m_session, m_editors, m_selectedId, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TranscriptHistoryDialog::restored, this, [this] { runSearch(); });
    dialog->open();
}

void TranscriptQueryPage::showRecordings()
{
    if (editorShowing()) {
        errorMessage(kCloseEditorFirst);
        return;
    }
    if (!hasSelection())
        return;
    Q_EMIT recordingsRequested(m_selectedId, m_model->numberAt(selectedRow()));
}

void TranscriptQueryPage::firstPage()
{
    m_currentPage = 1;
    runSearch();
}

void TranscriptQueryPage::previousPage()
{
    m_currentPage = std::max(1, m_currentPage - 1);
    runSearch();
}

void TranscriptQueryPage::nextPage()
{
    m_currentPage = std::min(m_pageCount, m_currentPage + 1);
    runSearch();
}

void TranscriptQueryPage::lastPage()
{
    m_currentPage = m_pageCount;
    runSearch();
}

void TranscriptQueryPage::pageSizeEdited()
{
    // While the user clears the box to type another size there is nothing to
    // search for yet; the search button fills in the default.
    if (m_pageSizeEdit->text().trimmed().toInt() <= 0)
        return;
    m_currentPage = 1;
    runSearch();
}

void TranscriptQueryPage::selectRow(const QModelIndex &index)
{
    if (index.isValid() && m_model->rowCount() > 0)
        m_selectedId = m_model->idAt(index.row());
}

void TranscriptQueryPage::openContent(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_selectedId = m_model->idAt(index.row());
    Q_EMIT contentRequested(m_selectedId);
}

void TranscriptQueryPage::closeEvent(QCloseEvent *event)
{
    if (editorShowing()) {
        errorMessage(kCloseEditorFirst);
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
