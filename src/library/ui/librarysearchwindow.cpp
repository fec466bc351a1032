#include "library/ui/librarysearchwindow.h"

#include "core/messages.h"
#include "core/session.h"
#include "core/ui/windowfit.h"
#include "library/ui/caseguidancedialog.h"
#include "library/ui/searchresultpane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;
using namespace LibraryLookup;

namespace {

constexpr int kNameRole = Qt::UserRole;
// Results are taken in every kDrainIntervalMs, for at most kDrainBudgetMs of
// work at a time (in tabs of kDrainBatch).
constexpr int kDrainIntervalMs = 15;
constexpr int kDrainBudgetMs = 8;
constexpr int kDrainBatch = 40;
constexpr int kRootRole = Qt::UserRole + 1;

void addNodes(QTreeWidgetItem *parent, const CategoryNode &node)
{
    for (const CategoryNode &child : node.children) {
        auto *item = new QTreeWidgetItem(parent, {child.name});
        item->setData(0, kNameRole, child.name);
        // A long name is cut in the narrow tree; its hint gives it whole
        // (in place of the tree's own hint).
        item->setToolTip(0, child.name);
        addNodes(item, child);
        item->setExpanded(child.expanded);
    }
}

} // namespace

LibrarySearchWindow::LibrarySearchWindow(Session &session, Kind kind, QWidget *parent)
    : QWidget(parent), m_session(session), m_kind(kind), m_cache(std::make_unique<TextCache>())
{
    switch (kind) {
    case Kind::Laws:
        setObjectName(u"TfrmFLCXV"_s);
        setWindowTitle(u"法律法规条文查询"_s);
        break;
    case Kind::LawsOnTop:
        setObjectName(u"TfrmFLCXVS"_s);
        setWindowTitle(u"法律法规条文查询"_s);
        setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_DeleteOnClose);
        break;
    case Kind::CaseGuidance:
        setObjectName(u"TfrmLACXV"_s);
        setWindowTitle(u"类案指导"_s);
        break;
    }
    m_drainTimer = new QTimer(this);
    m_drainTimer->setInterval(kDrainIntervalMs);
    connect(m_drainTimer, &QTimer::timeout, this, &LibrarySearchWindow::drainResults);
    buildForm();
    buildTree();
    if (kind == Kind::LawsOnTop) {
        fitWindowToScreen(this, QSize(1000, 660));
        // A window of its own over the editor: Escape closes it and goes back to the editor.
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, &QWidget::close);
    }
}

LibrarySearchWindow::~LibrarySearchWindow()
{
    stopWorker();
}

Library LibrarySearchWindow::library() const
{
    return m_kind == Kind::CaseGuidance ? Library::CaseGuidance : Library::Laws;
}

void LibrarySearchWindow::focusSearchBox()
{
    (m_byArticle->isChecked() ? m_articleEdit : m_textEdit)->setFocus();
}

QGroupBox *LibrarySearchWindow::buildConditions()
{
    const bool laws = m_kind != Kind::CaseGuidance;

    auto *conditions = new QGroupBox(u"查询条件"_s, this);
    conditions->setObjectName(u"grpConditions"_s);
    m_textLabel = new QLabel(laws ? u"法规、细则、通知、条文内容："_s : u"内容："_s, conditions);
    m_textEdit = new QLineEdit(conditions);
    m_textEdit->setObjectName(u"edtText"_s);
    m_textLabel->setBuddy(m_textEdit);

    m_articleBox = new QWidget(conditions);
    auto *articleLayout = new QHBoxLayout(m_articleBox);
    articleLayout->setContentsMargins(0, 0, 0, 0);
    m_articleEdit = new QLineEdit(m_articleBox);
    m_articleEdit->setObjectName(u"edtArticle"_s);
    m_articleEdit->setAccessibleName(u"条款号"_s);
    // Digits or Chinese numerals; anything else is refused with a message at the search.
    m_articleEdit->setMaxLength(40);
    m_articleEdit->setToolTip(u"输入条款号：数字或中文数字，如 27 或 二十七"_s);
    m_articleEdit->setMaximumWidth(120);
    articleLayout->addWidget(new QLabel(u"第"_s, m_articleBox));
    articleLayout->addWidget(m_articleEdit);
    articleLayout->addWidget(new QLabel(u"条"_s, m_articleBox));
    articleLayout->addStretch();
    m_articleBox->hide();

    m_byText = new QRadioButton(u"按条文内容查询"_s, conditions);
    m_byText->setObjectName(u"rbText"_s);
    m_byText->setChecked(true);
    m_byArticle = new QRadioButton(u"按条款号查询"_s, conditions);
    m_byArticle->setObjectName(u"rbArticle"_s);
    m_byArticle->setVisible(laws);
    m_byText->setVisible(laws);

    m_searchButton = new QPushButton(u"查询(&R)"_s, conditions);
    m_searchButton->setObjectName(u"btnSearch"_s);

    auto *row = new QHBoxLayout(conditions);
    row->addWidget(m_textLabel);
    row->addWidget(m_textEdit, 1);
    row->addWidget(m_articleBox, 1);
    row->addWidget(m_byText);
    row->addWidget(m_byArticle);
    row->addWidget(m_searchButton);
    if (!laws) {
        m_manageButton = new QPushButton(u"案例管理"_s, conditions);
        m_manageButton->setObjectName(u"btnManage"_s);
        row->addWidget(m_manageButton);
        connect(m_manageButton, &QPushButton::clicked, this, &LibrarySearchWindow::openManagement);
    }
    return conditions;
}

void LibrarySearchWindow::buildProgressBox()
{
    // In place of a bare "正在查询。。。" note: how far the search is, and a way out.
    m_progressBox = new QWidget(this);
    m_progressBox->setObjectName(u"pnlProgress"_s);
    auto *progressLayout = new QHBoxLayout(m_progressBox);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_progress = new QProgressBar(m_progressBox);
    m_progress->setObjectName(u"prgSearch"_s);
    m_progress->setFormat(u"正在查询。。。 %p%"_s);
    m_cancelButton = new QPushButton(u"取消"_s, m_progressBox);
    m_cancelButton->setObjectName(u"btnCancel"_s);
    progressLayout->addWidget(m_progress, 1);
    progressLayout->addWidget(m_cancelButton);
    m_progressBox->hide();
}

void LibrarySearchWindow::buildTreePanel()
{
    m_treePanel = new QWidget(this);
    auto *treeLayout = new QVBoxLayout(m_treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(m_treePanel);
    m_tree->setObjectName(u"tvCategory"_s);
    m_tree->setHeaderHidden(true);
    // A double-click on a group does nothing (it shows entries only).
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setToolTip(u"隐藏/显示法规目录信息"_s);
    treeLayout->addWidget(m_tree);
    m_treePanel->setFixedWidth(240);

    m_treeHandle = new QToolButton(this);
    m_treeHandle->setObjectName(u"btnTreeHandle"_s);
    m_treeHandle->setText(u"<"_s);
    m_treeHandle->setToolTip(u"隐藏/显示法规目录信息"_s);
    m_treeHandle->setFixedWidth(12);
    m_treeHandle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void LibrarySearchWindow::buildForm()
{
    QGroupBox *conditions = buildConditions();
    buildProgressBox();
    buildTreePanel();

    m_results = new SearchResultPane(this);
    m_results->addHitShortcuts(this);

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(m_treePanel);
    body->addWidget(m_treeHandle);
    body->addWidget(m_results, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(m_progressBox);
    layout->addLayout(body, 1);

    connect(m_textEdit, &QLineEdit::returnPressed, this, &LibrarySearchWindow::startSearch);
    connect(m_articleEdit, &QLineEdit::returnPressed, this, &LibrarySearchWindow::startSearch);
    connect(m_searchButton, &QPushButton::clicked, this, &LibrarySearchWindow::startSearch);
    connect(m_cancelButton, &QPushButton::clicked, this, &LibrarySearchWindow::cancelSearch);
    connect(m_byArticle, &QRadioButton::toggled, this, &LibrarySearchWindow::setArticleMode);
    connect(m_treeHandle, &QToolButton::clicked, this, &LibrarySearchWindow::toggleTree);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &LibrarySearchWindow::showEntry);
    // From the keyboard: Enter on a tree node does what a double-click does.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *enter = new QShortcut(key, m_tree);
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, [this] { showEntry(m_tree->currentItem()); });
    }
    setFocusProxy(m_textEdit);
}

void LibrarySearchWindow::buildTree()
{
    const QString section = LibraryFiles::sectionName(library());
    const CategoryNode root = categoryTree(
        section, KeyList::readList(LibraryFiles::indexFile(m_session.paths.programFolder, library()), section));
    m_tree->clear();
    auto *top = new QTreeWidgetItem(m_tree, {root.name});
    top->setData(0, kRootRole, true);
    addNodes(top, root);
    top->setExpanded(root.expanded);
}

void LibrarySearchWindow::setArticleMode(bool article)
{
    m_textLabel->setVisible(!article);
    m_textEdit->setVisible(!article);
    m_articleBox->setVisible(article);
    (article ? m_articleEdit : m_textEdit)->setFocus();
}

void LibrarySearchWindow::toggleTree()
{
    const bool show = m_treePanel->isHidden();
    m_treePanel->setVisible(show);
    m_treeHandle->setText(show ? u"<"_s : u">"_s);
}

void LibrarySearchWindow::openManagement()
{
    auto *dialog = KeyListDialog::create<CaseGuidanceDialog>(m_session, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!dialog->isUsable()) {
        dialog->close();
        return;
    }
    dialog->setModal(false);
    dialog->show();
}

QString LibrarySearchWindow::articleNotANumberMessage()
{
    return u"条款号应为数字或中文数字（如 27 或 二十七），请重新输入！"_s;
}

QString LibrarySearchWindow::searchText(bool showRefusal)
{
    if (!m_byArticle->isChecked())
        return m_textEdit->text();
    ArticleFault fault = ArticleFault::None;
    const QString text = articleSearchText(m_articleEdit->text(), &fault);
    if (showRefusal && fault == ArticleFault::TooLarge)
        showMessage({u"提示"_s, u"条款号超出范围，请重新输入！"_s, MsgIcon::Warning, MsgButtons::Ok});
    else if (showRefusal && fault == ArticleFault::NotANumber)
        showMessage({u"提示"_s, articleNotANumberMessage(), MsgIcon::Warning, MsgButtons::Ok});
    return text;
}

void LibrarySearchWindow::startSearch()
{
    stopWorker();
    m_results->clear();
    const QString needle = searchText(true);
    if (needle.isEmpty()) {
        m_progressBox->hide();
        Q_EMIT searchFinished(true);
        return;
    }
    const QString folder = m_session.paths.programFolder;
    const QString section = LibraryFiles::sectionName(library());
    SearchRequest request{folder, library(),
                          searchableNames(KeyList::readList(LibraryFiles::indexFile(folder, library()), section)),
                          needle};

    m_cancel = std::make_shared<std::atomic_bool>(false);
    m_inbox = std::make_shared<Inbox>();
    m_progress->setRange(0, static_cast<int>(request.names.size()));
    m_progress->setValue(0);
    m_progressBox->show();

    TextCache *cache = m_cache.get();
    auto cancel = m_cancel;
    auto inbox = m_inbox;
    m_thread = QThread::create([request, cache, cancel, inbox] {
        const bool completed = search(
            request, *cache, *cancel,
            [&inbox](const Hit &hit) {
                const QMutexLocker lock(&inbox->mutex);
                inbox->hits.append(hit);
            },
            [&inbox](int done, int total) {
                inbox->total.store(total);
                inbox->done.store(done);
            });
        inbox->completed.store(completed);
        inbox->finished.store(true);
    });
    m_thread->setObjectName(u"librarySearch"_s);
    m_thread->start();
    m_drainTimer->start();
}

void LibrarySearchWindow::drainResults()
{
    if (!m_inbox)
        return;
    const bool finished = m_inbox->finished.load(); // before the last hits are taken
    {
        const QMutexLocker lock(&m_inbox->mutex);
        m_pending += std::exchange(m_inbox->hits, {});
    }
    QElapsedTimer budget;
    budget.start();
    qsizetype taken = 0;
    while (taken < m_pending.size() && budget.elapsed() < kDrainBudgetMs) {
        const qsizetype n = qMin<qsizetype>(kDrainBatch, m_pending.size() - taken);
        m_results->addHits(m_pending.mid(taken, n));
        taken += n;
    }
    m_pending.remove(0, taken);
    if (const int total = m_inbox->total.load(); total > 0) {
        m_progress->setMaximum(total);
        m_progress->setValue(m_inbox->done.load());
    }
    if (finished && m_pending.isEmpty())
        finishSearch(m_inbox->completed.load());
}

void LibrarySearchWindow::finishSearch(bool completed)
{
    stopWorker();
    hideProgress();
    Q_EMIT searchFinished(completed);
}

void LibrarySearchWindow::cancelSearch()
{
    if (!m_thread)
        return;
    stopWorker();
    hideProgress();
    Q_EMIT searchFinished(false);
}

void LibrarySearchWindow::hideProgress()
{
    // The cancel button goes away: its focus goes back to the search box.
    const bool hadFocus = m_progressBox->isAncestorOf(QApplication::focusWidget());
    m_progressBox->hide();
    if (hadFocus)
        (m_byArticle->isChecked() ? m_articleEdit : m_textEdit)->setFocus();
}

void LibrarySearchWindow::stopWorker()
{
    m_drainTimer->stop();
    m_pending.clear(); // results of a stopped search are dropped
    m_inbox.reset();
    if (!m_thread)
        return;
    m_cancel->store(true);
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void LibrarySearchWindow::showEntry(QTreeWidgetItem *item)
{
    if (!item || item->childCount() > 0 || item->data(0, kRootRole).toBool())
        return;
    if (m_thread) {
        stopWorker();
        hideProgress();
        Q_EMIT searchFinished(false);
    }
    const QString needle = searchText(true);
    if (m_byArticle->isChecked() && needle.isEmpty() && !m_articleEdit->text().trimmed().isEmpty())
        return; // a refused article number
    m_lastEntry = item->data(0, kNameRole).toString();
    m_results->clear();
    const Hit hit = loadEntry(m_session.paths.programFolder, library(), m_lastEntry, needle, *m_cache);
    if (!needle.isEmpty() && hit.count == 0)
        return; // the search text is not in this entry: nothing is shown
    m_results->addHit(hit);
}
