#include "findchild.h"
#include "keyinput.h"
#include "testhome.h"

#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "authoring/ui/contentviewdialog.h"
#include "authoring/ui/transcripteditor.h"
#include "core/database.h"
#include "core/ui/shellopen.h"
#include "modal.h"
#include "records/ui/transcriptpagemodel.h"
#include "records/ui/transcriptquerypage.h"
#include "subjects/ui/recordinglistwindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class QueryPageTest : public DatabaseTestHome
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseTestHome::SetUp());
        m_session->user.number = QStringLiteral("admin");
        setShellOpenHandler([this](const QString &p) {
            m_opened << p;
            return true;
        });
    }
    void TearDown() override
    {
        setShellOpenHandler({});
        TestHome::TearDown();
    }
    QStringList m_opened;
};

TEST_F(QueryPageTest, DockedOnceAndKeepsItsSearchState)
{
    ProgramWindows windows(*m_session);
    MainWindow &main = windows.mainWindow();
    main.show();
    QToolButton *entry = main.entryButton(QStringLiteral("笔录查询"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    main.openEntry(Entry::TranscriptQuery);
    auto *page = qobject_cast<TranscriptQueryPage *>(main.dockedPage(Entry::TranscriptQuery));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(main.tabCaption(), QStringLiteral("笔录查询"));
    typeText(page->findChild<QLineEdit *>(QStringLiteral("edtAJMC")), QStringLiteral("核实"));

    main.openHomePage();
    main.openEntry(Entry::TranscriptQuery);
    EXPECT_EQ(main.dockedPage(Entry::TranscriptQuery), page);
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("edtAJMC"))->text(), QStringLiteral("核实"));

    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnBrowseExports")), Qt::LeftButton);
    EXPECT_EQ(m_opened, QStringList{path(QStringLiteral("导出文件"))});
}

TEST_F(QueryPageTest, CommandsOpenTheEditorAndTheViewerOnTheChosenRow)
{
    const QStringList titles{QStringLiteral("关于与张三核实情况的笔录"), QStringLiteral("关于与李四核实情况的笔录")};
    for (qsizetype i = 0; i < titles.size(); ++i)
        ASSERT_TRUE(Db::exec(m_session->database(),
                             QStringLiteral("insert into thxx (AJBH, ajmc, thlb, thdx_xm, thnr, cuserno, thcs, sfjm) "
                                            "values (?,?,'谈话笔录','张三','问：甲\r\n答：乙\r\n','admin','1',0)"),
                             {QString(QStringLiteral("11010120261210000") + QString::number(i)), titles[i]}));
    ProgramWindows windows(*m_session);
    MainWindow &main = windows.mainWindow();
    main.show();
    main.openEntry(Entry::TranscriptQuery);
    auto *page = qobject_cast<TranscriptQueryPage *>(main.dockedPage(Entry::TranscriptQuery));
    ASSERT_NE(page, nullptr);
    auto *grid = page->findChild<QTableView *>(QStringLiteral("grdResult"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(grid->isVisible());
    ASSERT_EQ(page->resultModel()->rowCount(), 2);
    const QString id = page->resultModel()->idAt(1);
    const QString title = page->resultModel()->index(1, 0).data().toString();
    ASSERT_TRUE(titles.contains(title));
    const QRect cell = grid->visualRect(page->resultModel()->index(1, 0));

    // A double-click shows that transcript's content, modally.
    QString shown;
    onNextModal<ContentViewDialog>([&shown](ContentViewDialog *viewer) {
        shown = viewer->text();
        viewer->close();
    });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(shown.startsWith(title)) << shown.toStdString();

    // Enter on the current row does what the double-click does.
    ASSERT_TRUE(showActive(&main));
    shown.clear();
    onNextModal<ContentViewDialog>([&shown](ContentViewDialog *viewer) {
        shown = viewer->text();
        viewer->close();
    });
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentIndex(page->resultModel()->index(1, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(shown.startsWith(title)) << shown.toStdString();

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnEdit")), Qt::LeftButton);
    QPointer<TranscriptEditor> editor = windows.openedEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->parentWidget(), &main);
    EXPECT_EQ(editor->mode(), EditorRequest::Mode::Correct);
    EXPECT_EQ(editor->currentRowId(), id);
    EXPECT_EQ(child<QLineEdit>(editor.data(), "edtAJMC")->text(), title);

    // The open editor is brought forward as it is, not reloaded on another row.
    const QRect other = grid->visualRect(page->resultModel()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, other.center());
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnReAsk")), Qt::LeftButton);
    EXPECT_EQ(windows.openedEditor(), editor.data());
    EXPECT_EQ(editor->mode(), EditorRequest::Mode::Correct);
    EXPECT_EQ(editor->currentRowId(), id);

    editor->close(); // the recorded message sink answers its question with OK
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnNew")), Qt::LeftButton);
    ASSERT_NE(windows.openedEditor(), nullptr);
    EXPECT_EQ(windows.openedEditor()->mode(), EditorRequest::Mode::New);
    EXPECT_TRUE(windows.openedEditor()->currentRowId().isEmpty());
}

TEST_F(QueryPageTest, RecordingsCommandListsTheChosenTranscriptsRecordings)
{
    const QStringList numbers{QStringLiteral("110101'202612100001"), QStringLiteral("110101202612100002")};
    for (const QString &number : numbers) {
        ASSERT_TRUE(Db::exec(m_session->database(),
                             QStringLiteral("insert into thxx (AJBH, ajmc, thlb, thdx_xm, cuserno, thcs, sfjm) "
                                            "values (?,'关于与张三核实情况的笔录','谈话笔录','张三','admin','1',0)"),
                             {number}));
        ASSERT_TRUE(Db::exec(m_session->database(),
                             QStringLiteral("insert into THXX_LYLX (AJBH, KSSJ, JSSJ, LXWJ) values (?,?,?,?)"),
                             {number, QStringLiteral("2026-12-10 09:00:00"), QStringLiteral("2026-12-10 09:30:00"),
                              QString(QStringLiteral("/录像/") + number + QStringLiteral(".mkv"))}));
    }
    ProgramWindows windows(*m_session);
    MainWindow &main = windows.mainWindow();
    main.show();
    main.openEntry(Entry::TranscriptQuery);
    auto *page = qobject_cast<TranscriptQueryPage *>(main.dockedPage(Entry::TranscriptQuery));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    auto *grid = page->findChild<QTableView *>(QStringLiteral("grdResult"));
    ASSERT_EQ(page->resultModel()->rowCount(), 2);
    const int row = page->resultModel()->numberAt(0) == numbers[0] ? 0 : 1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(page->resultModel()->index(row, 0)).center());
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnRecordings")), Qt::LeftButton);

    QPointer<RecordingListWindow> list = windows.openedRecordingList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->isModal());
    EXPECT_EQ(list->transcriptNo(), numbers[0]);
    const QAbstractItemModel *files = list->findChild<QTableView *>(QStringLiteral("grdFiles"))->model();
    ASSERT_EQ(files->rowCount(), 1);
    EXPECT_EQ(files->index(0, 3).data().toString(),
              QString(QStringLiteral("/录像/") + numbers[0] + QStringLiteral(".mkv")));
    list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(list);
}

} // namespace
