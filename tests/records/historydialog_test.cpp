// 历史版本 of the query, used as a user does: choose a transcript, open its
// versions, choose one, compare, restore it.
#include "savetranscript.h"
#include "testhome.h"

#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "authoring/transcripthistory.h"
#include "authoring/transcriptstore.h"
#include "core/database.h"
#include "core/utilities.h"
#include "printing/checkcode.h"
#include "printing/ui/printpreviewdialog.h"
#include "records/codeverify.h"
#include "records/ui/transcripthistorydialog.h"
#include "records/ui/transcriptpagemodel.h"
#include "records/ui/transcriptquerypage.h"

#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Drives the version history window with mouse and key events against a database that SetUp fills
// with one transcript saved twice, so that version 1 is kept and version 2 is current. The tests
// build the windows over the shared session, find the widgets by object name or type and compare
// what they show with what the database then holds. Questions are answered from a queue in
// m_messages, which has to be filled before the click that raises the question. The user number in
// m_session decides whose history is listed, so it is set before a dialog is built. A derived
// fixture adds a third save to the same start.
class HistoryDialogTest : public DatabaseTestHome
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns only from that function. The macro ends
        // this one too, so m_session is not dereferenced after a failed start.
        ASSERT_NO_FATAL_FAILURE(DatabaseTestHome::SetUp());
        m_session->user.number = u"zhang"_s;
        // Written, then corrected: one sentence of the answer and the place.
        Transcript t;
        t.title = u"关于与张三核实情况的笔录"_s;
        t.category = u"谈话笔录"_s;
        t.place = u"谈话室"_s;
        t.start = QDateTime(QDate(2026, 3, 9), QTime(9, 0));
        t.end = QDateTime(QDate(2026, 3, 9), QTime(10, 0));
        t.subject.name = u"张三"_s;
        t.subject.idCardNo = u"11010519491231002X"_s;
        t.paragraphs = {u"问：你叫什么名字？"_s, u"答：张三。"_s, u"问：你在哪里工作？"_s, u"答：在县财政局。"_s};
        // The result is taken back into t, so that the correction below is saved onto the stored
        // transcript and becomes its version 2 rather than starting from the unsaved values.
        t = save(t, QDateTime(QDate(2026, 3, 9), QTime(10, 5)));
        // Index 3 is the fourth paragraph, the second answer. With the place changed as well, both
        // halves of the comparison, the particulars and the body, have exactly one difference to
        // show.
        t.paragraphs[3] = u"答：在县审计局。"_s;
        t.place = u"第二谈话室"_s;
        m_id = save(t, QDateTime(QDate(2026, 3, 9), QTime(11, 20))).rowId;
    }

    // Saves in the name of zhang whatever number the session holds, so the transcript stays
    // zhang's when a test goes on as another user. The time is passed in, which keeps the dates
    // shown in the window predictable.
    Transcript save(Transcript t, const QDateTime &when)
    {
        return saveTranscriptAs(m_session->database(), t, u"zhang"_s, when);
    }

    // The click goes to the viewport because visualItemRect() gives viewport coordinates; sent to
    // the table itself it would be off by the headers. The row needs an item in column 0, since
    // item() returns null for a cell that was never filled.
    static void clickRow(QTableWidget *grid, int row)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 0)).center());
    }

    // Enter on the version list opens the preview of the chosen version and,
    // whatever a question would be answered, never asks to restore it: the
    // transcript stays at its current version.
    void expectEnterPreviewsWithoutRestoring(TranscriptHistoryDialog &dialog, QTableWidget *versions, int current)
    {
        // Messages of earlier steps are dropped first, so that an empty list afterwards speaks of
        // this key press alone.
        m_messages.clear();
        // Had Enter reached the restore command, this answer would let it go through and the
        // version number checked below would rise.
        m_messages.queueAnswer(MsgResult::Ok);
        QTest::keyClick(versions, Qt::Key_Return);
        EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
        EXPECT_EQ(TranscriptHistory::currentVersion(m_session->database(), m_id), current);
        auto *preview = dialog.findChild<PrintPreviewDialog *>();
        // A failure here leaves only this helper and not the test that called it. Both callers
        // make it their last statement, so nothing runs on without a preview.
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->isVisible());
        preview->close();
    }

    QString m_id;
};

} // namespace

TEST_F(HistoryDialogTest, ComparesAVersionAndRestoresItAsTheNewest)
{
    ProgramWindows windows(*m_session);
    MainWindow &main = windows.mainWindow();
    main.show();
    main.openEntry(Entry::TranscriptQuery);
    auto *page = qobject_cast<TranscriptQueryPage *>(main.dockedPage(Entry::TranscriptQuery));
    ASSERT_NE(page, nullptr);
    // The clicks are aimed at positions inside the laid out window, so it has to be on screen
    // before they are computed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    auto *grid = page->findChild<QTableView *>(u"grdResult"_s);
    // The query lists transcripts, not versions: two saves of the same one still give a single
    // row.
    ASSERT_EQ(page->resultModel()->rowCount(), 1);

    // Without a chosen row the command asks for one.
    QTest::mouseClick(page->findChild<QPushButton *>(u"btnHistory"_s), Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), u"请选择谈话记录！"_s);
    EXPECT_EQ(page->findChild<TranscriptHistoryDialog *>(), nullptr);

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(page->resultModel()->index(0, 0)).center());
    QTest::mouseClick(page->findChild<QPushButton *>(u"btnHistory"_s), Qt::LeftButton);
    auto *dialog = page->findChild<TranscriptHistoryDialog *>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // The current version is not counted among the kept ones: two saves leave one kept version,
    // and the current one is number 2.
    EXPECT_EQ(dialog->findChild<QLabel *>(u"lblCurrent"_s)->text(), u"共保留1个历史版本，当前为第2版。"_s);

    auto *versions = dialog->findChild<QTableWidget *>(u"grdVersions"_s);
    ASSERT_EQ(versions->rowCount(), 1);
    EXPECT_EQ(versions->item(0, 0)->text(), u"第1版"_s);
    // This is the time of the second save, which replaced version 1, and not 10:05, when version 1
    // was written.
    EXPECT_EQ(versions->item(0, 1)->text(), u"2026-03-09 11:20"_s);
    EXPECT_EQ(versions->item(0, 2)->text(), u"zhang"_s);
    EXPECT_EQ(versions->item(0, 3)->text(), u"谈话地点、谈话内容"_s);
    // The only kept version is chosen and compared as the window opens.
    auto *restore = dialog->findChild<QPushButton *>(u"btnRestore"_s);
    EXPECT_TRUE(restore->isEnabled());
    EXPECT_EQ(versions->currentRow(), 0);
    auto *fields = dialog->findChild<QTableWidget *>(u"grdFields"_s);
    // Only particulars that differ get a row, here the place. Column 1 holds the value of the
    // chosen version and column 2 that of the current one; the changed answer is left to the body
    // comparison.
    ASSERT_EQ(fields->rowCount(), 1);
    EXPECT_EQ(fields->item(0, 0)->text(), u"谈话地点"_s);
    EXPECT_EQ(fields->item(0, 1)->text(), u"谈话室"_s);
    EXPECT_EQ(fields->item(0, 2)->text(), u"第二谈话室"_s);
    // The changed sentence is removed and added; the rest is kept as it was.
    EXPECT_EQ(dialog->findChild<QTextEdit *>(u"txtBodyDiff"_s)->toPlainText().split(u'\n'),
              (QStringList{u"　 问：你叫什么名字？"_s, u"　 答：张三。"_s, u"　 问：你在哪里工作？"_s,
                           u"－ 答：在县财政局。"_s, u"＋ 答：在县审计局。"_s}));

    // Cancel changes nothing; OK makes the first version the newest.
    m_messages.queueAnswer(MsgResult::Cancel);
    QTest::mouseClick(restore, Qt::LeftButton);
    // The database is asked rather than the window, so a label that merely failed to refresh could
    // not hide a restore.
    EXPECT_EQ(TranscriptHistory::currentVersion(m_session->database(), m_id), 2);
    m_messages.queueAnswer(MsgResult::Ok);
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), u"恢复成功"_s);
    // Restoring goes forward and not back: the content of version 1 is saved as version 3, and
    // version 2 joins the kept ones. The list then has two rows, with version 2 in row 1.
    ASSERT_EQ(versions->rowCount(), 2);
    EXPECT_EQ(versions->item(1, 0)->text(), u"第2版"_s);
    EXPECT_EQ(versions->item(1, 3)->text(), u"恢复为早先的版本：谈话地点、谈话内容"_s);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"lblCurrent"_s)->text(), u"共保留2个历史版本，当前为第3版。"_s);
    // Loaded afresh to see that the restored content itself was stored, the particulars as well as
    // the body.
    const auto now = TranscriptStore::load(m_session->database(), m_id);
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->place, u"谈话室"_s);
    EXPECT_EQ(now->paragraphs.value(3), u"答：在县财政局。"_s);

    // The second version (what was replaced) now differs from the current one.
    clickRow(versions, 1);
    ASSERT_EQ(fields->rowCount(), 1);
    EXPECT_EQ(fields->item(0, 1)->text(), u"第二谈话室"_s);
    dialog->findChild<QPushButton *>(u"btnClose"_s)->click();
}

TEST_F(HistoryDialogTest, AnotherUserSeesNoHistoryTheAdministratorDoes)
{
    struct Case
    {
        QString user;
        int versions;
        QString label;
    };
    const Case cases[] = {
        {u"li"_s, 0, u"这份笔录没有历史版本。"_s},
        {u"admin"_s, 1, u"共保留1个历史版本，当前为第2版。"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        // Set before the windows and the dialog are built, so that they are built for this user.
        // Both live for one pass of the loop, and the dialog, declared last, is destroyed before
        // the windows it was given.
        m_session->user.number = c.user;
        ProgramWindows windows(*m_session);
        TranscriptHistoryDialog dialog(*m_session, windows, m_id);
        dialog.show();
        // The transcript is zhang's. For li the window opens all the same, with an empty list and
        // a label saying that there is no history, while admin sees what zhang would.
        EXPECT_EQ(dialog.findChild<QTableWidget *>(u"grdVersions"_s)->rowCount(), c.versions);
        EXPECT_EQ(dialog.findChild<QLabel *>(u"lblCurrent"_s)->text(), c.label);
    }
}

TEST_F(HistoryDialogTest, PrintsAKeptVersionMarkedInTheFootOfEveryPage)
{
    ProgramWindows windows(*m_session);
    TranscriptHistoryDialog dialog(*m_session, windows, m_id);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The kept version is chosen as the window opens: printable at once.
    auto *print = dialog.findChild<QPushButton *>(u"btnPrintVersion"_s);
    ASSERT_TRUE(print->isEnabled());
    QTest::mouseClick(print, Qt::LeftButton);
    auto *preview = dialog.findChild<PrintPreviewDialog *>();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->pages().ok) << preview->pages().error.toStdString();
    const Printing::PageModel &model = preview->pages().result.model;
    ASSERT_FALSE(model.pages.isEmpty());
    QString body;
    // The lines are joined without a separator, so a phrase that wraps from one line or page to
    // the next is still found in one piece.
    for (const Printing::Page &page : model.pages) {
        const Printing::TextItem *mark = page.text(u"version_mark"_s);
        ASSERT_NE(mark, nullptr) << page.number;
        // The mark carries the same number and time as the version's row in the list, that is, the
        // moment at which version 1 was replaced.
        EXPECT_EQ(mark->text, u"历史版本 第1版 2026-03-09 11:20"_s);
        for (const Printing::BodyLine &line : page.body)
            body += line.text;
    }
    // The version as it was: the first sentence, the first place.
    EXPECT_TRUE(body.contains(u"在县财政局"_s)) << body.toStdString();
    EXPECT_FALSE(body.contains(u"在县审计局"_s));

    // The mark reaches the PDF as text.
    const QString pdf = path(u"version1.pdf"_s);
    ASSERT_TRUE(preview->exportPdf(pdf));
    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    // This is false as well when the program could not be started, so the test needs pdftotext and
    // fails without it instead of skipping.
    ASSERT_TRUE(text.waitForFinished(30000));
    // pdftotext spaces the half-cell characters apart: compared without blanks.
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).remove(u' ');
    EXPECT_TRUE(printed.contains(u"历史版本第1版2026-03-0911:20"_s)) << printed.toStdString();
    preview->close();
}

TEST_F(HistoryDialogTest, AKeptVersionPrintedCarriesTheCodeOfThatVersion)
{
    // With this setting at 1 the test expects check codes on the pages. It is written before the
    // windows and the preview exist, so that it is in place whenever they read it.
    ASSERT_TRUE(writeIni(path(u"sys/dysz.ini"_s), u"页脚设置"_s, u"footer_jym"_s, u"1"_s));
    ProgramWindows windows(*m_session);
    TranscriptHistoryDialog dialog(*m_session, windows, m_id);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    clickRow(dialog.findChild<QTableWidget *>(u"grdVersions"_s), 0);
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"btnPrintVersion"_s), Qt::LeftButton);
    auto *preview = dialog.findChild<PrintPreviewDialog *>();
    ASSERT_NE(preview, nullptr);
    const PageCodes::CodedPages &codes = preview->pages().checkCodes;
    ASSERT_FALSE(codes.pages.isEmpty());
    EXPECT_EQ(codes.version, 1);
    // The code covers the page with its version mark.
    EXPECT_TRUE(codes.pages[0].text.contains(u"历史版本"_s));
    // The export comes before the lookup, because exporting is what enters the codes of the pages
    // in the register; r.known below depends on it.
    ASSERT_TRUE(preview->exportPdf(path(u"version1.pdf"_s)));
    const CodeVerify::Result r = CodeVerify::lookUp(m_session->database(), *CheckCode::installationSecret(m_home),
                                                    codes.pages[0].code, u"zhang"_s);
    ASSERT_TRUE(r.known);
    EXPECT_EQ(r.version, 1);
    EXPECT_EQ(r.currentVersion, 2);
    EXPECT_FALSE(r.current);
    // Printed after the version was replaced: the verdict says what the page
    // is, never that the transcript was changed after it was printed.
    EXPECT_EQ(CodeVerify::verdict(r), u"有效，但不是当前版本：这是第1版的历史版本打印件，当前为第2版。"_s);
    // The same code looked up by a user who may not see the transcript: the verdict still tells
    // that the page is genuine and of a replaced version, but gives no version numbers.
    const CodeVerify::Result other =
        CodeVerify::lookUp(m_session->database(), *CheckCode::installationSecret(m_home), codes.pages[0].code, u"li"_s);
    EXPECT_EQ(CodeVerify::verdict(other), u"有效，但不是当前版本：这是历史版本的打印件。"_s);
    preview->close();
}

TEST_F(HistoryDialogTest, EnterOnAChosenVersionPreviewsItAndNeverRestoresIt)
{
    ProgramWindows windows(*m_session);
    TranscriptHistoryDialog dialog(*m_session, windows, m_id);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *versions = dialog.findChild<QTableWidget *>(u"grdVersions"_s);
    clickRow(versions, 0);
    // The key press that follows stands for a user's only if the click has left the focus on the
    // list.
    ASSERT_TRUE(versions->hasFocus());
    expectEnterPreviewsWithoutRestoring(dialog, versions, 2);
}

TEST_F(HistoryDialogTest, TheComparisonShowsItsColumnTitlesWholeAsItOpens)
{
    // With the kept version chosen at once, and for a user who is shown none.
    for (const QString &user : {u"zhang"_s, u"li"_s}) {
        SCOPED_TRACE(user.toStdString());
        m_session->user.number = user;
        ProgramWindows windows(*m_session);
        TranscriptHistoryDialog dialog(*m_session, windows, m_id);
        // A fixed size, set before the window is shown, keeps the measured widths from depending
        // on the default one.
        dialog.resize(1000, 640);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto *fields = dialog.findChild<QTableWidget *>(u"grdFields"_s);
        // Only zhang has a row to compare; for li the grid is empty, and its titles must fit just
        // the same.
        EXPECT_EQ(fields->rowCount() > 0, user == u"zhang"_s);
        QHeaderView *header = fields->horizontalHeader();
        for (int c = 0; c < fields->columnCount(); ++c) {
            SCOPED_TRACE(c);
            const QString title = fields->horizontalHeaderItem(c)->text();
            // The section must hold the title's text, and its right edge must lie inside the
            // viewport: a section at 200 that is 150 wide needs a viewport of at least 350.
            EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(title)) << title.toStdString();
            EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), fields->viewport()->width())
                << title.toStdString();
        }
    }
}

// A third save puts the place back: the second version then differs from the
// current one in its place only, the first in its body only.
class ThreeVersionsTest : public HistoryDialogTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HistoryDialogTest::SetUp());
        // Starts from the stored version 2, so the place is all that changes and the corrected
        // answer is carried over into version 3.
        auto t = TranscriptStore::load(m_session->database(), m_id);
        ASSERT_TRUE(t.has_value());
        t->place = u"谈话室"_s;
        save(*t, QDateTime(QDate(2026, 3, 9), QTime(14, 0)));
        ASSERT_EQ(TranscriptHistory::currentVersion(m_session->database(), m_id), 3);
    }
};

TEST_F(ThreeVersionsTest, OpensOnTheNewestVersionAndTheArrowKeysMoveFromIt)
{
    ProgramWindows windows(*m_session);
    TranscriptHistoryDialog dialog(*m_session, windows, m_id);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *versions = dialog.findChild<QTableWidget *>(u"grdVersions"_s);
    auto *fields = dialog.findChild<QTableWidget *>(u"grdFields"_s);
    ASSERT_EQ(versions->rowCount(), 2);
    // Rows run from the oldest to the newest, so row 1 is version 2, the newest of the kept ones.
    // The test clicks nothing before this: selection, focus and comparison all come from opening
    // the window.
    EXPECT_EQ(versions->currentRow(), 1);
    EXPECT_TRUE(versions->item(1, 0)->isSelected());
    EXPECT_TRUE(versions->hasFocus());
    // The title of this column names the chosen version, which shows that the comparison follows
    // the selection and not just the highlighted row.
    EXPECT_EQ(fields->horizontalHeaderItem(1)->text(), u"第2版"_s);
    ASSERT_EQ(fields->rowCount(), 1);
    EXPECT_EQ(fields->item(0, 1)->text(), u"第二谈话室"_s);
    EXPECT_TRUE(dialog.findChild<QPushButton *>(u"btnRestore"_s)->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton *>(u"btnPrintVersion"_s)->isEnabled());

    QTest::keyClick(versions, Qt::Key_Up);
    EXPECT_EQ(versions->currentRow(), 0);
    EXPECT_EQ(fields->horizontalHeaderItem(1)->text(), u"第1版"_s);
    QTest::keyClick(versions, Qt::Key_Down);
    EXPECT_EQ(fields->horizontalHeaderItem(1)->text(), u"第2版"_s);

    // The Down key has brought the selection back to version 2; the 3 is the current version that
    // must still stand after Enter.
    expectEnterPreviewsWithoutRestoring(dialog, versions, 3);
}

TEST_F(ThreeVersionsTest, SaysWhenTheParticularsOrTheBodyAreTheSame)
{
    ProgramWindows windows(*m_session);
    TranscriptHistoryDialog dialog(*m_session, windows, m_id);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *versions = dialog.findChild<QTableWidget *>(u"grdVersions"_s);
    auto *fields = dialog.findChild<QTableWidget *>(u"grdFields"_s);
    auto *body = dialog.findChild<QTextEdit *>(u"txtBodyDiff"_s);
    // The three paragraphs that no save touched, with the prefix of unchanged lines. Both
    // comparisons below begin their text with them.
    const QStringList kept = {u"　 问：你叫什么名字？"_s, u"　 答：张三。"_s, u"　 问：你在哪里工作？"_s};

    // Only the body differs: the particulars say so in one row across the grid.
    clickRow(versions, 0);
    ASSERT_EQ(fields->rowCount(), 1);
    EXPECT_EQ(fields->item(0, 0)->text(), u"基本信息相同"_s);
    // One row could also mean one difference, so the span is what tells the message from a real
    // row.
    EXPECT_EQ(fields->columnSpan(0, 0), fields->columnCount());
    EXPECT_EQ(body->toPlainText().split(u'\n'),
              (kept + QStringList{u"－ 答：在县财政局。"_s, u"＋ 答：在县审计局。"_s}));

    // Only the place differs: the body says so above its text.
    clickRow(versions, 1);
    ASSERT_EQ(fields->rowCount(), 1);
    // The span of the message row has to be undone when another version is chosen, or the field
    // name would cover the two values beside it.
    EXPECT_EQ(fields->columnSpan(0, 0), 1);
    EXPECT_EQ(fields->item(0, 0)->text(), u"谈话地点"_s);
    EXPECT_EQ(fields->item(0, 2)->text(), u"谈话室"_s);
    EXPECT_EQ(body->toPlainText().split(u'\n'),
              (QStringList{u"谈话内容相同"_s} + kept + QStringList{u"　 答：在县审计局。"_s}));
}
