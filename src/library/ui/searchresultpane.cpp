#include "library/ui/searchresultpane.h"

#include <QPaintEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFontPoints = 12;

// Points to the document's pixel units (the view's logical resolution).
qreal points(const QWidget *w, qreal pt)
{
    return pt * w->logicalDpiY() / 72.0;
}

constexpr int kTabHeight = 25;
constexpr int kTabPadding = 12;

// The result tabs. A tab bar measures every tab when it lays them out and
// prepares every tab when it paints; with thousands of results both took
// long. Here a tab's width is measured once, when it is added, and only the
// tabs in sight are painted.
class ResultTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

    void addMeasuredTab(const QString &caption)
    {
        const int at = addTab(caption);
        setTabData(at, fontMetrics().horizontalAdvance(caption) + 2 * kTabPadding);
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        const QVariant width = tabData(index);
        return {width.isValid() ? width.toInt() : fontMetrics().horizontalAdvance(tabText(index)) + 2 * kTabPadding,
                kTabHeight};
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    void paintEvent(QPaintEvent *event) override
    {
        QStylePainter p(this);
        const int current = currentIndex();
        for (int i = 0; i < count(); ++i) {
            if (i != current && tabRect(i).intersects(event->rect()))
                paintTab(p, i);
        }
        // The current tab last: it overlaps its neighbours.
        if (current >= 0 && tabRect(current).intersects(event->rect()))
            paintTab(p, current);
    }

private:
    void paintTab(QStylePainter &p, int index)
    {
        QStyleOptionTab tab;
        initStyleOption(&tab, index);
        p.drawControl(QStyle::CE_TabBarTab, tab);
    }
};

} // namespace

SearchResultPane::SearchResultPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"pnlResult"_s);
    m_tabFrame = new QWidget(this);
    m_tabs = new ResultTabBar(m_tabFrame);
    m_tabs->setObjectName(u"tabResult"_s);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDocumentMode(true);
    QFont tabFont(u"Verdana"_s);
    tabFont.setBold(true);
    m_tabs->setFont(tabFont);
    auto *frameLayout = new QVBoxLayout(m_tabFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_tabs);
    m_tabs->addTab(QString());
    m_tabFrame->setFixedHeight(m_tabs->sizeHint().height());
    m_tabs->removeTab(0);

    m_view = new QTextEdit(this);
    m_view->setObjectName(u"memResult"_s);
    m_view->setReadOnly(true);
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_view->setLineWrapMode(QTextEdit::WidgetWidth);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_blank = new QTextDocument(this);
    m_view->setDocument(m_blank);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabFrame);
    layout->addWidget(m_view, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, &SearchResultPane::showTab);
    clear();
}

SearchResultPane::~SearchResultPane()
{
    m_view->setDocument(m_blank);
    qDeleteAll(m_documents);
}

void SearchResultPane::clear()
{
    m_view->setDocument(m_blank);
    qDeleteAll(m_documents);
    m_documents.clear();
    m_hits.clear();
    const QSignalBlocker block(m_tabs);
    // Hidden first: a visible tab bar lays out all its tabs after each one removed.
    m_tabFrame->hide();
    m_tabs->hide();
    while (m_tabs->count() > 0)
        m_tabs->removeTab(m_tabs->count() - 1);
    m_view->hide();
}

void SearchResultPane::addHit(const LibraryLookup::Hit &hit)
{
    addHits({hit});
}

void SearchResultPane::addHits(const QList<LibraryLookup::Hit> &hits)
{
    if (hits.isEmpty())
        return;
    // The view takes its place first, so that the first tab's text is laid
    // out in the size it is seen in and its first hit brought into view there.
    if (m_view->isHidden()) {
        m_tabFrame->show();
        m_view->show();
        layout()->activate();
    }
    m_tabs->hide();
    const bool first = m_tabs->count() == 0;
    {
        const QSignalBlocker block(m_tabs);
        for (const LibraryLookup::Hit &hit : hits) {
            m_hits.append(hit);
            static_cast<ResultTabBar *>(m_tabs)->addMeasuredTab(tabCaption(hit));
        }
    }
    m_tabs->show();
    if (first) {
        m_tabs->setCurrentIndex(0);
        showTab(0); // the first tab becomes current and is shown
    }
}

int SearchResultPane::count() const
{
    return m_tabs->count();
}

QString SearchResultPane::tabCaption(const LibraryLookup::Hit &hit)
{
    QString caption = u"  "_s + hit.name;
    if (hit.count > 0)
        caption += u"("_s + QString::number(hit.count) + u")"_s;
    return caption + u"  "_s;
}

void SearchResultPane::showTab(int tab)
{
    if (tab < 0 || tab >= m_hits.size()) {
        m_view->setDocument(m_blank);
        return;
    }
    QTextDocument *doc = m_documents.value(tab);
    if (!doc) {
        doc = buildDocument(m_hits[tab]).release();
        doc->setParent(this);
        m_documents.insert(tab, doc);
    }
    m_view->setDocument(doc);
    m_view->setTextCursor(QTextCursor(doc));
    m_view->verticalScrollBar()->setValue(0);
    // The reader is taken to the first place found, which may lie far down
    // in a long law.
    if (!m_hits[tab].positions().isEmpty())
        showHitAt(m_hits[tab].positions().front(), m_hits[tab].needleLength);
}

void SearchResultPane::showHitAt(qsizetype at, qsizetype length)
{
    QTextCursor c(m_view->document());
    c.setPosition(static_cast<int>(at));
    c.setPosition(static_cast<int>(at + length), QTextCursor::KeepAnchor);
    // A hit out of sight comes into view a third of the way down, with the
    // text before it for context; scrolled there first, the view then finds
    // the selection in sight and leaves it there.
    const QRect shown = m_view->cursorRect(c);
    const int height = m_view->viewport()->height();
    if (shown.top() < 0 || shown.bottom() > height) {
        QScrollBar *bar = m_view->verticalScrollBar();
        bar->setValue(bar->value() + shown.top() - height / 3);
    }
    m_view->setTextCursor(c);
}

std::unique_ptr<QTextDocument> SearchResultPane::buildDocument(const LibraryLookup::Hit &hit) const
{
    auto doc = std::make_unique<QTextDocument>();
    QFont font(u"宋体"_s);
    font.setPointSize(kFontPoints);
    doc->setDefaultFont(font);
    doc->setUndoRedoEnabled(false);
    doc->setPlainText(hit.text());

    // Every paragraph: exact line spacing of (size × 20 + 200) twips, no space
    // before or after, first line indented 10 points, right indent 10 points.
    QTextBlockFormat block;
    block.setLineHeight(points(m_view, (kFontPoints * 20 + 200) / 20.0), QTextBlockFormat::FixedHeight);
    block.setTopMargin(0);
    block.setBottomMargin(0);
    block.setLeftMargin(0);
    block.setRightMargin(points(m_view, 10));
    block.setTextIndent(points(m_view, 10));
    QTextCursor all(doc.get());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(block);

    QTextCharFormat mark;
    mark.setFontWeight(QFont::Bold);
    mark.setForeground(m_view->palette().color(QPalette::Highlight));
    QTextCursor c(doc.get());
    for (qsizetype at : hit.positions()) {
        c.setPosition(static_cast<int>(at));
        c.setPosition(static_cast<int>(at + hit.needleLength), QTextCursor::KeepAnchor);
        c.mergeCharFormat(mark);
    }
    return doc;
}

void SearchResultPane::selectNextHit()
{
    selectHit(true);
}

void SearchResultPane::selectPreviousHit()
{
    selectHit(false);
}

void SearchResultPane::selectHit(bool forward)
{
    const int tab = m_tabs->currentIndex();
    if (tab < 0 || tab >= m_hits.size() || m_hits[tab].positions().isEmpty())
        return;
    const LibraryLookup::Hit &hit = m_hits[tab];
    const QTextCursor current = m_view->textCursor();
    const qsizetype from = current.hasSelection() ? current.selectionStart() : current.position();
    const auto &p = hit.positions();
    qsizetype at;
    if (forward) {
        // The first hit after the selected one (or at the cursor when nothing is selected).
        auto it = current.hasSelection() ? std::upper_bound(p.begin(), p.end(), from)
                                         : std::lower_bound(p.begin(), p.end(), from);
        at = it == p.end() ? p.front() : *it;
    } else {
        auto it = std::lower_bound(p.begin(), p.end(), from);
        at = it == p.begin() ? p.back() : *(it - 1);
    }
    showHitAt(at, hit.needleLength);
}

void SearchResultPane::addHitShortcuts(QWidget *scope)
{
    auto *next = new QShortcut(QKeySequence(Qt::Key_F3), scope);
    next->setContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QShortcut::activated, this, &SearchResultPane::selectNextHit);
    auto *previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), scope);
    previous->setContext(Qt::WidgetWithChildrenShortcut);
    connect(previous, &QShortcut::activated, this, &SearchResultPane::selectPreviousHit);
}
