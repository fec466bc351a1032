#include "admin/ui/datamanagementdialog.h"
#include "admin/ui/unitinfodialog.h"
#include "admin/ui/usermanagementdialog.h"
#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "authoring/ui/transcripteditor.h"
#include "core/database.h"
#include "core/gbkcodec.h"
#include "findchild.h"
#include "library/ui/dictionarydialog.h"
#include "library/ui/keylistdialog.h"
#include "library/ui/lawlibrarydialog.h"
#include "library/ui/librarysearchwindow.h"
#include "modal.h"
#include "testhome.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class LibraryEntries : public DatabaseTestHome
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseTestHome::SetUp());
        m_windows = std::make_unique<ProgramWindows>(*m_session);
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w != m_main && w->isVisible())
                w->close();
        }
        m_windows.reset();
        TestHome::TearDown();
    }
    template <class T> T *visibleWindow() const
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                return t;
        }
        return nullptr;
    }
    MainWindow *openMain()
    {
        m_main = &m_windows->mainWindow();
        m_main->show();
        return m_main;
    }
    std::unique_ptr<ProgramWindows> m_windows;
    MainWindow *m_main = nullptr;
};

} // namespace

TEST_F(LibraryEntries, MainWindowEntriesOpenTheirWindowsModally)
{
    openMain();
    const auto open = [&](const QString &button) {
        auto *b = m_main->findChild<QToolButton *>(button);
        ASSERT_NE(b, nullptr) << qPrintable(button);
        ASSERT_TRUE(b->isEnabled()) << qPrintable(button);
        b->click();
    };
    open(u"btnZDGL"_s);
    auto *dictionary = visibleWindow<DictionaryDialog>();
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->windowModality(), Qt::ApplicationModal);
    dictionary->close();
    open(u"btnFLFG"_s);
    auto *laws = visibleWindow<LawLibraryDialog>();
    ASSERT_NE(laws, nullptr);
    laws->close();
    open(u"btnYHGL"_s);
    auto *users = visibleWindow<UserManagementDialog>();
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->windowTitle(), u"用户管理"_s);
    users->close();
    open(u"btnDWSZ"_s);
    auto *unit = visibleWindow<UnitInfoDialog>();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->windowTitle(), u"单位信息设置"_s);
    EXPECT_EQ(unit->windowModality(), Qt::ApplicationModal);
    unit->close();
    open(u"btnSJBF"_s);
    auto *data = visibleWindow<DataManagementDialog>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->windowTitle(), u"数据管理"_s);
    data->close();
}

// Each window of the key-list family, opened from the main window as the user
// opens it, shows its number and name columns and its own ones, each once.
TEST_F(LibraryEntries, EveryKeyListWindowShowsItsColumnsOnce)
{
    openMain();
    const struct
    {
        const char *entry;      // the main window's button
        const char *pageButton; // the button of the page it docks, if any
        bool runsModal;         // the page runs the window until it is closed
        QString caption;
        QStringList titles;
    } cases[] = {
        {"btnZDGL", nullptr, false, u"字典管理"_s, {u"编号"_s, u"内容"_s, u"类别"_s}},
        {"btnFLFG", nullptr, false, u"法规管理"_s, {u"编号"_s, u"法规名称"_s}},
        {"btnLACX", "btnManage", false, u"类案指导管理"_s, {u"编号"_s, u"类案名称"_s}},
        {"btnMBGL", "btnManageQuestion", true, u"谈话模板管理"_s, {u"编号"_s, u"模板名称"_s}},
        {"btnCQBG", "btnManage", true, u"呈请文书模板管理"_s, {u"编号"_s, u"模板文件"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        QString caption;
        QStringList titles;
        const auto look = [&](KeyListDialog *window) {
            caption = window->windowTitle();
            const QAbstractItemModel *model = child<QTableView>(window, "grdList")->model();
            for (int column = 0; column < model->columnCount(); ++column)
                titles << model->headerData(column, Qt::Horizontal).toString();
            window->close();
        };
        QTest::mouseClick(child<QToolButton>(m_main, c.entry), Qt::LeftButton);
        if (c.pageButton) {
            ASSERT_NE(m_main->currentPage(), nullptr);
            if (c.runsModal)
                onNextModal<KeyListDialog>(look);
            // The docked page is laid out before the user can click in it.
            QApplication::processEvents();
            QTest::mouseClick(child<QPushButton>(m_main->currentPage(), c.pageButton), Qt::LeftButton);
        }
        if (!c.runsModal) {
            auto *window = visibleWindow<KeyListDialog>();
            ASSERT_NE(window, nullptr);
            look(window);
        }
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(titles, c.titles);
    }
}

// Clicking a law's name or moving with the arrow keys keeps the grid where it
// is: the number column stays whole.
TEST_F(LibraryEntries, ClickingALawRowKeepsTheNumberColumnInView)
{
    QFile list(path(u"法律法规/zdxx.ini"_s));
    ASSERT_TRUE(list.open(QIODevice::Append));
    for (int i = 1; i <= 30; ++i)
        list.write(Gbk::encode(u"%1=某某规定第%2号\r\n"_s.arg(300 + i).arg(i)));
    list.close();
    openMain();
    QTest::mouseClick(m_main->findChild<QToolButton *>(u"btnFLFG"_s), Qt::LeftButton);
    auto *laws = visibleWindow<LawLibraryDialog>();
    ASSERT_NE(laws, nullptr);
    auto *grid = laws->findChild<QTableView *>(u"grdList"_s);
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->model()->rowCount(), 3);
    // The name column takes the width the number leaves, and no more.
    EXPECT_LE(grid->columnViewportPosition(1) + grid->columnWidth(1), grid->viewport()->width());

    const auto numberShown = [grid](int row) {
        return grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(row, 0)));
    };
    for (int row : {1, 0}) {
        const QModelIndex name = grid->model()->index(row, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(name).topLeft() + QPoint(20, 5));
        QTest::qWait(QApplication::doubleClickInterval() + 250); // the view scrolls once no double click came
        EXPECT_EQ(grid->currentIndex().row(), row);
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        EXPECT_TRUE(numberShown(row)) << row;
    }
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(numberShown(1));
    // Rows out of sight still come into view.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    const int last = grid->model()->rowCount() - 1;
    ASSERT_GT(last, 30);
    EXPECT_EQ(grid->currentIndex().row(), last);
    EXPECT_TRUE(numberShown(last));
    laws->close();
}

TEST_F(LibraryEntries, LawAndCaseGuidanceSearchesAreDockedPages)
{
    openMain();
    const struct
    {
        QString button;
        QString page;
        QString form;
    } cases[] = {{u"btnFLCX"_s, u"法规查询"_s, u"TfrmFLCXV"_s}, {u"btnLACX"_s, u"类案指导"_s, u"TfrmLACXV"_s}};
    for (const auto &c : cases) {
        auto *b = m_main->findChild<QToolButton *>(c.button);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << qPrintable(c.button);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(m_main->tabCaption(), c.page);
        ASSERT_NE(m_main->currentPage(), nullptr);
        auto *search = qobject_cast<LibrarySearchWindow *>(m_main->currentPage());
        if (!search)
            search = m_main->currentPage()->findChild<LibrarySearchWindow *>();
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->objectName(), c.form);
        EXPECT_FALSE(search->isWindow());
    }
}

// The editor's "法规查询" opens one law window that stays on top; pressing it
// again brings back the same window, restored when it was minimised or hidden.
TEST_F(LibraryEntries, EditorLawButtonOpensTheOneLawWindowOnTop)
{
    openMain();
    m_main->openEntry(Entry::Editor);
    TranscriptEditor *editor = m_windows->openedEditor();
    ASSERT_NE(editor, nullptr);
    auto *button = editor->findChild<QPushButton *>(u"btnLawSearch"_s);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());

    QTest::mouseClick(button, Qt::LeftButton);
    LibrarySearchWindow *law = m_windows->openedLawSearch();
    ASSERT_NE(law, nullptr);
    EXPECT_TRUE(law->isVisible());
    EXPECT_TRUE(law->isWindow());
    EXPECT_EQ(law->objectName(), u"TfrmFLCXVS"_s);
    EXPECT_EQ(law->windowTitle(), u"法律法规条文查询"_s);
    EXPECT_TRUE(law->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    law->showMinimized();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(m_windows->openedLawSearch(), law);
    EXPECT_FALSE(law->isMinimized());
    EXPECT_TRUE(law->isVisible());
    law->hide();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(m_windows->openedLawSearch(), law);
    EXPECT_TRUE(law->isVisible());

    int windows = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows += w->objectName() == u"TfrmFLCXVS"_s ? 1 : 0;
    EXPECT_EQ(windows, 1);
    law->close();
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_windows->openedLawSearch(), nullptr);
    editor->close();
}
