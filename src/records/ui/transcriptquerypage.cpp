#include "records/ui/transcriptquerypage.h"

#include "authoring/ui/transcripteditor.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/dateformats.h"
#include "core/messages.h"
#include "core/pubtool.h"
#include "core/session.h"
#include "core/ui/widgettools.h"
#include "records/ui/transcriptpagemodel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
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

TranscriptQueryPage::TranscriptQueryPage(Session &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("TfrmBLCX"));
    setWindowTitle(QStringLiteral("笔录查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    fillKinds();
    runSearch();
}

void TranscriptQueryPage::buildControls()
{
    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *grid = new QGridLayout(conditions);
    m_edtAJMC = new QLineEdit(conditions);
    m_edtAJMC->setObjectName(QStringLiteral("edtAJMC"));
    m_chkStart = new QCheckBox(QStringLiteral("问话日期(起)："), conditions);
    m_chkStart->setObjectName(QStringLiteral("chkKSSJ"));
    m_dtStart = new QDateEdit(Clock::today().addDays(-60), conditions);
    m_dtStart->setObjectName(QStringLiteral("dtKSSJ"));
    m_chkEnd = new QCheckBox(QStringLiteral("至"), conditions);
    m_chkEnd->setObjectName(QStringLiteral("chkJSSJ"));
    m_dtEnd = new QDateEdit(Clock::today(), conditions);
    m_dtEnd->setObjectName(QStringLiteral("dtJSSJ"));
    for (QDateEdit *d : {m_dtStart, m_dtEnd}) {
        d->setDisplayFormat(DateFormats::date());
        d->setCalendarPopup(true);
    }
    m_cmbKind = new QComboBox(conditions);
    m_cmbKind->setObjectName(QStringLiteral("cmbBLLB"));
    m_edtName = new QLineEdit(conditions);
    m_edtName->setObjectName(QStringLiteral("edtTHDX_XM"));
    m_edtName->setMaxLength(8);
    m_cmbSex = new QComboBox(conditions);
    m_cmbSex->setObjectName(QStringLiteral("cmbXB"));
    m_cmbSex->addItems({QStringLiteral("全部"), QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("其他")});

    grid->addWidget(new QLabel(QStringLiteral("笔录名称："), conditions), 0, 0);
    grid->addWidget(m_edtAJMC, 0, 1);
    grid->addWidget(m_chkStart, 0, 2);
    grid->addWidget(m_dtStart, 0, 3);
    grid->addWidget(m_chkEnd, 0, 4);
    grid->addWidget(m_dtEnd, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("笔录类别："), conditions), 1, 0);
    grid->addWidget(m_cmbKind, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("问话对象姓名："), conditions), 1, 2);
    grid->addWidget(m_edtName, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("性别："), conditions), 1, 4);
    grid->addWidget(m_cmbSex, 1, 5);

    auto *commands = new QHBoxLayout;
    struct Command
    {
        const char16_t *text;
        const char *name;
        void (TranscriptQueryPage::*slot)();
    };
    const Command list[] = {
        {u"查询(&R)", "btnSearch", &TranscriptQueryPage::btnSearchClick},
        {u"新建(&N)", "btnNew", &TranscriptQueryPage::btnNewClick},
        {u"再次问话(&V)", "btnReAsk", &TranscriptQueryPage::btnReAskClick},
        {u"修改(&M)", "btnEdit", &TranscriptQueryPage::btnEditClick},
        {u"删除(&D)", "btnDelete", &TranscriptQueryPage::btnDeleteClick},
        {u"浏览录音录像文件", "btnRecordings", &TranscriptQueryPage::btnRecordingsClick},
    };
    for (const Command &c : list) {
        QPushButton *b = makeButton(QString::fromUtf16(c.text), c.name, this);
        connect(b, &QPushButton::clicked, this, c.slot);
        commands->addWidget(b);
    }
    QPushButton *exports = makeButton(QStringLiteral("浏览导出文件"), "btnBrowseExports", this);
    connect(exports, &QPushButton::clicked, this,
            [this] { Q_EMIT folderRequested(m_session.paths.filePath(QStringLiteral("导出文件"))); });
    commands->addWidget(exports);
    QPushButton *blank = makeButton(QStringLiteral("新建空白笔录"), "btnBlank", this);
    blank->hide();
    connect(blank, &QPushButton::clicked, this, &TranscriptQueryPage::blankTranscriptRequested);
    QPushButton *excel = makeButton(QStringLiteral("导出Excel(E)"), "btnExcel", this);
    excel->hide();
    connect(excel, &QPushButton::clicked, this, [this] { exportGridToExcel(m_grid, m_session.paths.programFolder); });
    commands->addStretch();

    m_model = new TranscriptPageModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdResult"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnHidden(TranscriptPageModel::kShownColumns - 1, true);
    for (int c = 0; c < TranscriptPageModel::kShownColumns - 1; ++c)
        m_grid->setColumnWidth(c, m_model->headerData(c, Qt::Horizontal, Qt::SizeHintRole).toSize().width());
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid, &QTableView::clicked, this, &TranscriptQueryPage::grdCellClick);
    connect(m_grid, &QTableView::doubleClicked, this, &TranscriptQueryPage::grdDoubleClick);

    auto *pager = new QHBoxLayout;
    m_lblPage = numberLabel("lblPage", this);
    m_lblPages = numberLabel("lblPageCount", this);
    m_lblCount = numberLabel("lblCount", this);
    m_edtPageSize = new QLineEdit(QStringLiteral("10"), this);
    m_edtPageSize->setObjectName(QStringLiteral("edtPageSize"));
    m_edtPageSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edtPageSize));
    m_edtPageSize->setMaximumWidth(60);
    connect(m_edtPageSize, &QLineEdit::textEdited, this, &TranscriptQueryPage::edtPageSizeChange);
    m_btnFirst = makeButton(QStringLiteral("首页"), "btnFirst", this);
    m_btnPrev = makeButton(QStringLiteral("上一页"), "btnPrev", this);
    m_btnNext = makeButton(QStringLiteral("下一页"), "btnNext", this);
    m_btnLast = makeButton(QStringLiteral("尾页"), "btnLast", this);
    connect(m_btnFirst, &QPushButton::clicked, this, &TranscriptQueryPage::btnFirstClick);
    connect(m_btnPrev, &QPushButton::clicked, this, &TranscriptQueryPage::btnPrevClick);
    connect(m_btnNext, &QPushButton::clicked, this, &TranscriptQueryPage::btnNextClick);
    connect(m_btnLast, &QPushButton::clicked, this, &TranscriptQueryPage::btnLastClick);
    pager->addWidget(new QLabel(QStringLiteral("第"), this));
    pager->addWidget(m_lblPage);
    pager->addWidget(new QLabel(QStringLiteral("页"), this));
    pager->addSpacing(12);
    pager->addWidget(new QLabel(QStringLiteral("共"), this));
    pager->addWidget(m_lblPages);
    pager->addWidget(new QLabel(QStringLiteral("页"), this));
    pager->addSpacing(12);
    pager->addWidget(new QLabel(QStringLiteral("共"), this));
    pager->addWidget(m_lblCount);
    pager->addWidget(new QLabel(QStringLiteral("条"), this));
    pager->addSpacing(12);
    pager->addWidget(m_edtPageSize);
    pager->addWidget(new QLabel(QStringLiteral("条/页"), this));
    pager->addStretch();
    for (QPushButton *b : {m_btnFirst, m_btnPrev, m_btnNext, m_btnLast})
        pager->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addLayout(commands);
    layout->addWidget(m_grid, 1);
    layout->addLayout(pager);
}

void TranscriptQueryPage::fillKinds()
{
    const auto kinds = readIniSection(m_session.paths.dictionaryFile(), QStringLiteral("笔录类别"));
    m_cmbKind->clear();
    m_cmbKind->addItem(QStringLiteral("全部"));
    for (const auto &entry : kinds)
        m_cmbKind->addItem(entry.second);
    selectComboText(m_cmbKind, QStringLiteral("全部"));
    selectComboText(m_cmbSex, QStringLiteral("全部"));
}

void TranscriptQueryPage::btnSearchClick()
{
    runSearch();
}

void TranscriptQueryPage::runSearch()
{
    TranscriptSearch s;
    s.userNo = m_session.user.number;
    s.name = m_edtAJMC->text();
    s.kind = m_cmbKind->currentText();
    s.subjectName = m_edtName->text();
    s.sex = m_cmbSex->currentText();
    s.useStart = m_chkStart->isChecked();
    s.start = m_dtStart->date();
    s.useEnd = m_chkEnd->isChecked();
    s.end = m_dtEnd->date();
    FilterError filterError = FilterError::None;
    const SqlFilter filter = buildTranscriptFilter(s, &filterError);
    if (filterError == FilterError::EndBeforeStart) {
        errorMessage(QStringLiteral("问话日期（止）不能早于问话日期（起），请重新输入!"));
        m_dtEnd->setFocus();
        return;
    }

    if (m_edtPageSize->text().trimmed().isEmpty() || effectivePageSize(m_edtPageSize->text()) !=
                                                         m_edtPageSize->text().trimmed().toInt()) {
        // Blank or 0 becomes the default; a huge size is capped.
        m_edtPageSize->setText(QString::number(effectivePageSize(m_edtPageSize->text())));
    }
    m_pageSize = effectivePageSize(m_edtPageSize->text());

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
    m_model->setRows(rows);
    showNumbers();
    updateNavigation();
}

void TranscriptQueryPage::showNumbers()
{
    m_lblPage->setText(QString::number(m_currentPage));
    m_lblPages->setText(QString::number(m_pageCount));
    m_lblCount->setText(QString::number(m_recordCount));
}

void TranscriptQueryPage::updateNavigation()
{
    const bool single = m_pageCount <= 1;
    const bool first = m_currentPage <= 1;
    const bool last = m_currentPage >= m_pageCount;
    m_btnFirst->setEnabled(!single && !first);
    m_btnPrev->setEnabled(!single && !first);
    m_btnNext->setEnabled(!single && !last);
    m_btnLast->setEnabled(!single && !last);
}

void TranscriptQueryPage::failAndClose(const QString &error)
{
    showFailure(error);
    // Closed once the current command has returned (the window may still be
    // in its constructor).
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool TranscriptQueryPage::hasSelection()
{
    if (m_model->rowCount() == 0 || m_selectedId.isEmpty()) {
        errorMessage(kSelectFirst);
        return false;
    }
    return true;
}

bool TranscriptQueryPage::editorShowing()
{
    const TranscriptEditor *editor = TranscriptEditor::instance();
    return editor && editor->isVisible();
}

void TranscriptQueryPage::btnNewClick()
{
    m_selectedId.clear();
    Q_EMIT editorRequested(EditorRequest{});
}

void TranscriptQueryPage::btnEditClick()
{
    if (!hasSelection())
        return;
    m_selectedId = m_model->idAt(m_grid->currentIndex().row());
    Q_EMIT editorRequested(EditorRequest{m_selectedId, EditorRequest::Mode::Correct});
}

void TranscriptQueryPage::btnReAskClick()
{
    if (!hasSelection())
        return;
    m_selectedId = m_model->idAt(m_grid->currentIndex().row());
    Q_EMIT editorRequested(EditorRequest{m_selectedId, EditorRequest::Mode::ReAsk});
}

void TranscriptQueryPage::btnDeleteClick()
{
    if (editorShowing()) {
        errorMessage(kCloseEditorFirst);
        return;
    }
    if (!hasSelection())
        return;
    if (showMessage({QStringLiteral("提示"), QStringLiteral("真的要删除吗？"), MsgIcon::Information,
                     MsgButtons::OkCancel}) != MsgResult::Ok)
        return;
    const QString id = m_model->idAt(m_grid->currentIndex().row());
    QString error;
    if (!Db::exec(m_session.database(), QStringLiteral("delete from thxx where id=?"), {id.toLongLong()}, &error)) {
        failAndClose(error);
        return;
    }
    m_selectedId.clear();
    runSearch();
}

void TranscriptQueryPage::btnRecordingsClick()
{
    if (editorShowing()) {
        errorMessage(kCloseEditorFirst);
        return;
    }
    if (m_model->rowCount() == 0) {
        errorMessage(kSelectFirst);
        return;
    }
    const int row = std::max(0, m_grid->currentIndex().row());
    m_selectedId = m_model->idAt(row);
    Q_EMIT recordingsRequested(m_selectedId, m_model->numberAt(row));
}

void TranscriptQueryPage::btnFirstClick()
{
    m_currentPage = 1;
    runSearch();
}

void TranscriptQueryPage::btnPrevClick()
{
    m_currentPage = std::max(1, m_currentPage - 1);
    runSearch();
}

void TranscriptQueryPage::btnNextClick()
{
    m_currentPage = std::min(m_pageCount, m_currentPage + 1);
    runSearch();
}

void TranscriptQueryPage::btnLastClick()
{
    m_currentPage = m_pageCount;
    runSearch();
}

void TranscriptQueryPage::edtPageSizeChange()
{
    // While the user clears the box to type another size there is nothing to
    // search for yet; the search button fills in the default.
    if (m_edtPageSize->text().trimmed().toInt() <= 0)
        return;
    m_currentPage = 1;
    runSearch();
}

void TranscriptQueryPage::grdCellClick(const QModelIndex &index)
{
    if (index.isValid() && m_model->rowCount() > 0)
        m_selectedId = m_model->idAt(index.row());
}

void TranscriptQueryPage::grdDoubleClick(const QModelIndex &index)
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
