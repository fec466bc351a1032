#include "library/ui/librarysearchwindow.h"
#include "library/ui/searchresultpane.h"

#include "core/gbkcodec.h"
#include "core/utilities.h"
#include "findchild.h"
#include "keyinput.h"
#include "testhome.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kCriminalLaw =
    u"第十条　受贿的，依照 Bribery 规定处罚。\n第十条之一　BRIBERY 再次受贿。\n第一百零五条　受贿罪。"_s;

class LibrarySearch : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        writeList(
            u"法律法规"_s, u"法规类别"_s,
            u"1=【法律】\r\n101=刑法\r\n102=监察法\r\n9=【其他】\r\n901=通知\r\n2=【党内法规】\r\n201=条例\r\n"_s);
        writeText(u"法律法规/刑法.txt"_s, kCriminalLaw);
        writeText(u"法律法规/监察法.txt"_s, u"第一十条　无关。\r\n第十二条　监察。\r\n"_s);
        writeText(u"法律法规/条例.txt"_s, u"第一条　受贿"_s);
        writeText(u"法律法规/【法律】.txt"_s, u"受贿"_s); // a heading never becomes a tab
        // 通知 has no file.
    }
    void TearDown() override
    {
        m_window.reset();
        TestHome::TearDown();
    }
    void writeList(const QString &folder, const QString &section, const QString &lines) const
    {
        ASSERT_TRUE(Gbk::writeTextFile(path(folder + u"/zdxx.ini"_s), u"["_s + section + u"]\r\n"_s + lines));
    }
    void writeText(const QString &file, const QString &text) const
    {
        ASSERT_TRUE(Gbk::writeTextFile(path(file), text));
    }
    LibrarySearchWindow *open(LibrarySearchWindow::Kind kind = LibrarySearchWindow::Kind::Laws)
    {
        m_window = std::make_unique<LibrarySearchWindow>(*m_session, kind);
        m_window->resize(1000, 600);
        EXPECT_TRUE(showActive(m_window.get()));
        return m_window.get();
    }
    QTabBar *tabs() const { return m_window->results()->tabBar(); }
    QTextEdit *view() const { return m_window->results()->view(); }
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < tabs()->count(); ++i)
            out.append(tabs()->tabText(i));
        return out;
    }
    // Types into a search box (replacing what it holds), presses Enter and
    // waits for the search to end.
    void search(const QString &boxName, const QString &text)
    {
        auto *box = child<QLineEdit>(m_window.get(), boxName);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(box, text + u"\n"_s);
        QTRY_VERIFY(!m_window->isSearching());
    }
    QTreeWidgetItem *treeItem(const QString &name) const
    {
        const auto found =
            child<QTreeWidget>(m_window.get(), u"tvCategory"_s)->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << name.toStdString();
        return found.value(0);
    }
    void doubleClick(const QString &name) const
    {
        auto *tree = child<QTreeWidget>(m_window.get(), u"tvCategory"_s);
        QTreeWidgetItem *item = treeItem(name);
        ASSERT_TRUE(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    bool boldAt(qsizetype position) const
    {
        QTextCursor c(view()->document());
        c.setPosition(static_cast<int>(position) + 1);
        return c.charFormat().fontWeight() == QFont::Bold;
    }
    std::unique_ptr<LibrarySearchWindow> m_window;
};

TEST_F(LibrarySearch, EnterSearchesAndGivesOneTabPerEntryWithEveryHitMarked)
{
    open();
    search(u"edtText"_s, u"受贿"_s);
    EXPECT_EQ(captions(), (QStringList{u"  刑法(3)  "_s, u"  条例(1)  "_s}));
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(view()->toPlainText(), kCriminalLaw);
    EXPECT_TRUE(view()->isReadOnly());
    for (qsizetype at : {4, 41, 52})
        EXPECT_TRUE(boldAt(at)) << at;
    EXPECT_EQ(kCriminalLaw.mid(41, 2), u"受贿"_s);
    EXPECT_FALSE(boldAt(0));
    EXPECT_FALSE(boldAt(6));
    // Paragraph format of the text view: 22-point exact line spacing.
    const QTextBlockFormat block = view()->document()->firstBlock().blockFormat();
    EXPECT_EQ(block.lineHeightType(), QTextBlockFormat::FixedHeight);
    EXPECT_NEAR(block.lineHeight(), 22.0 * view()->logicalDpiY() / 72.0, 0.01);

    // The second tab shows its own entry.
    QTest::mouseClick(tabs(), Qt::LeftButton, {}, tabs()->tabRect(1).center());
    EXPECT_EQ(view()->toPlainText(), u"第一条　受贿"_s);
    EXPECT_TRUE(boldAt(4));

    // Latin letters without regard to case.
    search(u"edtText"_s, u"bribery"_s);
    EXPECT_EQ(captions(), QStringList{u"  刑法(2)  "_s});
    // A text found nowhere leaves an empty result area.
    search(u"edtText"_s, u"挪用公款"_s);
    EXPECT_EQ(tabs()->count(), 0);
    EXPECT_FALSE(view()->isVisible());
}

// The tree is narrow and cuts long names: the pointer resting on an entry
// shows its whole name.
TEST_F(LibrarySearch, AnEntryCutInTheTreeShowsItsWholeNameUnderThePointer)
{
    open();
    auto *tree = child<QTreeWidget>(m_window.get(), u"tvCategory"_s);
    QTreeWidgetItem *longest = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (!longest || (*it)->text(0).size() > longest->text(0).size())
            longest = *it;
    ASSERT_NE(longest, nullptr);
    tree->scrollToItem(longest);
    const QRect at = tree->visualItemRect(longest);
    QHelpEvent hint(QEvent::ToolTip, at.center(), tree->viewport()->mapToGlobal(at.center()));
    QApplication::sendEvent(tree->viewport(), &hint);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), longest->text(0));
    QToolTip::hideText();
}

// The search opened over the editor is closed with Escape; the one docked in
// the main window is not.
TEST_F(LibrarySearch, EscapeClosesTheSearchOverTheEditorOnly)
{
    open(LibrarySearchWindow::Kind::Laws);
    QTest::keyClick(child<QLineEdit>(m_window.get(), u"edtText"_s), Qt::Key_Escape);
    EXPECT_TRUE(m_window->isVisible());

    QPointer<LibrarySearchWindow> onTop = new LibrarySearchWindow(*m_session, LibrarySearchWindow::Kind::LawsOnTop);
    ASSERT_TRUE(showActive(onTop));
    onTop->focusSearchBox();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(onTop.isNull());
}

TEST_F(LibrarySearch, ArticleNumbersAreSearchedInChineseNumerals)
{
    open();
    QTest::mouseClick(child<QRadioButton>(m_window.get(), u"rbArticle"_s), Qt::LeftButton);
    EXPECT_FALSE(child<QLineEdit>(m_window.get(), u"edtText"_s)->isVisible());
    EXPECT_TRUE(child<QLineEdit>(m_window.get(), u"edtArticle"_s)->isVisible());
    const struct
    {
        QString digits;
        QStringList tabs;
    } cases[] = {
        {u"10"_s, {u"  刑法(2)  "_s}}, // 第十条 and the start of 第十条之一, not 第一十条
        {u"12"_s, {u"  监察法(1)  "_s}},
        {u"105"_s, {u"  刑法(1)  "_s}},
        {u"1"_s, {u"  条例(1)  "_s}},
        {u"7"_s, {}},
        // Chinese numerals, as typed through an input method, and full-width digits.
        {u"十"_s, {u"  刑法(2)  "_s}},
        {u"一十"_s, {u"  刑法(2)  "_s}},
        {u"一百零五"_s, {u"  刑法(1)  "_s}},
        {u"十二"_s, {u"  监察法(1)  "_s}},
        {u"１２"_s, {u"  监察法(1)  "_s}},
        {u"第一条"_s, {u"  条例(1)  "_s}},
    };
    for (const auto &c : cases) {
        search(u"edtArticle"_s, c.digits);
        EXPECT_EQ(captions(), c.tabs) << c.digits.toStdString();
    }
    EXPECT_TRUE(m_messages.shown().isEmpty());

    // A number beyond an integer is refused; so is what is no number at all,
    // with a message that says what the box takes.
    search(u"edtArticle"_s, u"99999999999"_s);
    EXPECT_EQ(m_messages.lastText(), u"条款号超出范围，请重新输入！"_s);
    EXPECT_EQ(tabs()->count(), 0);
    for (const QString &wrong : {u"x12"_s, u"二十七x"_s, u"十十"_s, u"2十"_s}) {
        search(u"edtArticle"_s, u"105"_s);
        ASSERT_EQ(tabs()->count(), 1);
        m_messages.clear();
        search(u"edtArticle"_s, wrong);
        EXPECT_EQ(child<QLineEdit>(m_window.get(), u"edtArticle"_s)->text(), wrong);
        EXPECT_EQ(m_messages.texts(), QStringList{LibrarySearchWindow::articleNotANumberMessage()})
            << wrong.toStdString();
        EXPECT_EQ(tabs()->count(), 0) << wrong.toStdString();
    }
}

TEST_F(LibrarySearch, F3AndShiftF3SelectTheNextAndPreviousHit)
{
    open();
    search(u"edtText"_s, u"受贿"_s);
    const auto selected = [this] { return view()->textCursor().selectionStart(); };
    // The tab opens on its first hit, selected.
    EXPECT_EQ(selected(), 4);
    EXPECT_EQ(view()->textCursor().selectedText(), u"受贿"_s);
    // Straight after Enter, with the focus still in the search box.
    auto *box = child<QLineEdit>(m_window.get(), u"edtText"_s);
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_F3);
    EXPECT_EQ(selected(), 41);
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_F3);
    EXPECT_EQ(selected(), 52);
    QTest::keyClick(view(), Qt::Key_F3); // round to the first
    EXPECT_EQ(selected(), 4);
    QTest::keyClick(view(), Qt::Key_F3, Qt::ShiftModifier); // back round to the last
    EXPECT_EQ(selected(), 52);
    QTest::keyClick(view(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selected(), 41);
}

TEST_F(LibrarySearch, AHitFarDownALongLawIsBroughtIntoView)
{
    QString law;
    for (int n = 1; n <= 300; ++n)
        law += u"第"_s + numberToChinese(n) + u"条　监察机关依法履行职责。\r\n"_s;
    writeText(u"法律法规/监察法.txt"_s, law);
    open();
    search(u"edtText"_s, u"第二百五十条"_s);
    ASSERT_EQ(captions(), QStringList{u"  监察法(1)  "_s});
    const QTextCursor c = view()->textCursor();
    EXPECT_EQ(c.selectedText(), u"第二百五十条"_s);
    const QRect hit = view()->cursorRect(c);
    EXPECT_GT(view()->verticalScrollBar()->value(), 0);
    // In view, with lines of the text before it above.
    EXPECT_GE(hit.top(), view()->viewport()->height() / 4);
    EXPECT_LE(hit.bottom(), view()->viewport()->height());
    // Back at the first article, F3 finds the same hit again in view.
    view()->verticalScrollBar()->setValue(0);
    QTest::keyClick(view(), Qt::Key_F3);
    EXPECT_GE(view()->cursorRect(view()->textCursor()).top(), 0);
    EXPECT_LE(view()->cursorRect(view()->textCursor()).bottom(), view()->viewport()->height());
}

TEST_F(LibrarySearch, DoubleClickShowsOneEntry)
{
    open();
    const int before = static_cast<int>(m_messages.shown().size());
    // Without a search text: the entry, unmarked.
    doubleClick(u"刑法"_s);
    EXPECT_EQ(captions(), QStringList{u"  刑法  "_s});
    EXPECT_EQ(view()->toPlainText(), kCriminalLaw);
    EXPECT_FALSE(boldAt(4));
    // A missing file is an empty text.
    treeItem(u"【其他】"_s)->setExpanded(true);
    doubleClick(u"通知"_s);
    EXPECT_EQ(captions(), QStringList{u"  通知  "_s});
    EXPECT_TRUE(view()->toPlainText().isEmpty());
    // With a search text the entry holds: marked.
    child<QLineEdit>(m_window.get(), u"edtText"_s)->setText(u"受贿"_s);
    doubleClick(u"条例"_s);
    EXPECT_EQ(captions(), QStringList{u"  条例(1)  "_s});
    EXPECT_TRUE(boldAt(4));
    // A node with children does nothing: no entry, and it stays unfolded.
    doubleClick(u"【党内法规】"_s);
    EXPECT_EQ(captions(), QStringList{u"  条例(1)  "_s});
    EXPECT_TRUE(treeItem(u"【党内法规】"_s)->isExpanded());
    doubleClick(u"【其他】"_s);
    EXPECT_TRUE(treeItem(u"【其他】"_s)->isExpanded());
    // With a search text the entry does not hold: nothing is shown.
    child<QLineEdit>(m_window.get(), u"edtText"_s)->setText(u"监察"_s);
    doubleClick(u"刑法"_s);
    EXPECT_EQ(tabs()->count(), 0);
    EXPECT_EQ(m_messages.shown().size(), before);

    // From the keyboard: Enter on a node.
    auto *tree = child<QTreeWidget>(m_window.get(), u"tvCategory"_s);
    tree->setFocus();
    tree->setCurrentItem(treeItem(u"刑法"_s));
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(captions(), QStringList{u"  监察法(1)  "_s});
}

TEST_F(LibrarySearch, TreeFoldsGroupNineAndHidesBehindItsHandle)
{
    open();
    auto *tree = child<QTreeWidget>(m_window.get(), u"tvCategory"_s);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), u"法规类别"_s);
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_TRUE(treeItem(u"【法律】"_s)->isExpanded());
    EXPECT_FALSE(treeItem(u"【其他】"_s)->isExpanded());
    EXPECT_TRUE(treeItem(u"【党内法规】"_s)->isExpanded());
    EXPECT_EQ(treeItem(u"【法律】"_s)->childCount(), 2);

    auto *handle = child<QToolButton>(m_window.get(), u"btnTreeHandle"_s);
    EXPECT_EQ(handle->text(), u"<"_s);
    QTest::mouseClick(handle, Qt::LeftButton);
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(handle->text(), u">"_s);
    QTest::mouseClick(handle, Qt::LeftButton);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(handle->text(), u"<"_s);
}

TEST_F(LibrarySearch, MissingListGivesTheRootAlone)
{
    QFile::remove(path(u"法律法规/zdxx.ini"_s));
    open();
    auto *tree = child<QTreeWidget>(m_window.get(), u"tvCategory"_s);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
    doubleClick(u"法规类别"_s); // the root is no entry
    EXPECT_EQ(tabs()->count(), 0);
    search(u"edtText"_s, u"受贿"_s);
    EXPECT_EQ(tabs()->count(), 0);
}

TEST_F(LibrarySearch, ACancelledSearchLeavesTheWindowUsable)
{
    QString list = u"1=【法律】\r\n"_s;
    const QString body = u"第一条　国家工作人员利用职务上的便利，索取他人财物的，是受贿罪。\r\n"_s.repeated(400);
    for (int i = 0; i < 300; ++i) {
        const QString name = u"规定%1"_s.arg(i);
        list += u"1%1=%2\r\n"_s.arg(QString::number(100 + i), name);
        writeText(u"法律法规/"_s + name + u".txt"_s, body);
    }
    writeList(u"法律法规"_s, u"法规类别"_s, list);
    open();
    QSignalSpy finished(m_window.get(), &LibrarySearchWindow::searchFinished);
    auto *box = child<QLineEdit>(m_window.get(), u"edtText"_s);
    typeText(box, u"受贿\n"_s);
    EXPECT_TRUE(m_window->isSearching());
    EXPECT_TRUE(child<QProgressBar>(m_window.get(), u"prgSearch"_s)->isVisible());
    QTest::mouseClick(child<QPushButton>(m_window.get(), u"btnCancel"_s), Qt::LeftButton);
    EXPECT_FALSE(m_window->isSearching());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(child<QProgressBar>(m_window.get(), u"prgSearch"_s)->isVisible());
    EXPECT_TRUE(box->hasFocus());
    QTest::qWait(50); // results of the stopped search still queued are dropped
    EXPECT_LT(tabs()->count(), 300);

    typeText(box, u"\n"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isSearching(), 20000);
    EXPECT_EQ(tabs()->count(), 300);
    EXPECT_EQ(tabs()->tabText(0), u"  规定0(400)  "_s);
    EXPECT_TRUE(finished.last().at(0).toBool());
}

TEST_F(LibrarySearch, ThousandsOfResultsAllComeInOrderAndTheNextSearchReplacesThem)
{
    QString list = u"1=【法律】\r\n"_s;
    for (int i = 0; i < 1500; ++i) {
        const QString name = u"规定%1"_s.arg(i);
        list += u"1%1=%2\r\n"_s.arg(QString::number(1000 + i), name);
        writeText(u"法律法规/"_s + name + u".txt"_s, i % 3 == 0 ? u"第一条　受贿罪。监察。"_s : u"第一条　受贿罪。"_s);
    }
    writeList(u"法律法规"_s, u"法规类别"_s, list);
    open();
    search(u"edtText"_s, u"受贿"_s);
    ASSERT_EQ(tabs()->count(), 1500);
    for (int i : {0, 1, 749, 1499})
        EXPECT_EQ(tabs()->tabText(i), u"  规定%1(1)  "_s.arg(i));
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(view()->toPlainText(), u"第一条　受贿罪。监察。"_s);
    EXPECT_EQ(tabs()->tabRect(0).height(), 25);
    EXPECT_GT(tabs()->tabRect(0).width(), tabs()->fontMetrics().horizontalAdvance(u"规定0(1)"_s));
    // A tab far along is chosen by keyboard and shows its entry.
    tabs()->setCurrentIndex(1498);
    EXPECT_EQ(view()->toPlainText(), u"第一条　受贿罪。"_s);

    search(u"edtText"_s, u"监察"_s);
    ASSERT_EQ(tabs()->count(), 500);
    EXPECT_EQ(tabs()->tabText(1), u"  规定3(1)  "_s);
    EXPECT_EQ(m_window->results()->hit(1).name, u"规定3"_s);
    search(u"edtText"_s, u"没有的词"_s);
    EXPECT_EQ(tabs()->count(), 0);
    EXPECT_FALSE(view()->isVisible());
}

TEST_F(LibrarySearch, AnEntryChangedOnDiskIsSearchedAfresh)
{
    open();
    search(u"edtText"_s, u"受贿"_s);
    EXPECT_EQ(captions(), (QStringList{u"  刑法(3)  "_s, u"  条例(1)  "_s}));
    const qsizetype reads = m_window->cache().fileReads();
    search(u"edtText"_s, u"受贿"_s);
    EXPECT_EQ(m_window->cache().fileReads(), reads); // nothing changed: nothing read again

    writeText(u"法律法规/条例.txt"_s, u"受贿、受贿，再受贿。"_s);
    writeText(u"法律法规/监察法.txt"_s, u"监察法里的受贿"_s);
    search(u"edtText"_s, u"受贿"_s);
    EXPECT_EQ(captions(), (QStringList{u"  刑法(3)  "_s, u"  监察法(1)  "_s, u"  条例(3)  "_s}));
}

TEST_F(LibrarySearch, CaseGuidanceSearchesByTextAndOpensItsManagement)
{
    writeList(u"类案指导"_s, u"典型类案"_s, u"1=【违反廉洁纪律】\r\n101=某科长收受礼金案\r\n"_s);
    writeText(u"类案指导/某科长收受礼金案.txt"_s, u"某科长多次收受礼金，礼金共计二万元。"_s);
    open(LibrarySearchWindow::Kind::CaseGuidance);
    EXPECT_EQ(m_window->objectName(), u"TfrmLACXV"_s);
    EXPECT_FALSE(child<QRadioButton>(m_window.get(), u"rbArticle"_s)->isVisible());
    EXPECT_EQ(child<QTreeWidget>(m_window.get(), u"tvCategory"_s)->topLevelItem(0)->text(0), u"典型类案"_s);
    search(u"edtText"_s, u"礼金"_s);
    EXPECT_EQ(captions(), QStringList{u"  某科长收受礼金案(2)  "_s});

    QTest::mouseClick(child<QPushButton>(m_window.get(), u"btnManage"_s), Qt::LeftButton);
    QDialog *management = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == u"TfrmLAZD_GL_bd"_s && w->isVisible())
            management = qobject_cast<QDialog *>(w);
    ASSERT_NE(management, nullptr);
    EXPECT_FALSE(management->isModal());
    management->close();
}

} // namespace
