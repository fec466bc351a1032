// The grids of the program at their windows' sizes on a 1366×768 screen:
// numbers, identity-card numbers and times show whole, and a grid with room
// for its columns has no horizontal scroll bar.
//
// The offscreen platform takes its screen size from a configuration file at
// start-up, so the check runs in a child process of this test program.
#include "loginwindowfixture.h"
#include "offscreenchild.h"

#include "admin/ui/usermanagementdialog.h"
#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "core/login.h"
#include "documents/documentstore.h"
#include "documents/ui/documenttemplatedialog.h"
#include "subjects/persons.h"
#include "subjects/recordingnames.h"
#include "subjects/ui/personpickerdialog.h"
#include "subjects/ui/personregisterdialog.h"
#include "subjects/ui/recordinglistwindow.h"

#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The parent test asks for a screen of this size and the child checks that it got one, so both
// sides have to use this one constant.
constexpr QSize kScreen(1366, 768);
// Ties the transcript row, its recording and the later showTranscript call together; with
// different numbers the recording grid would stay empty and its check would fail.
const QString kTranscriptNo = u"320100202603040001"_s;

// The parent test at the end selects this suite by name in a filter string, so renaming the class
// means changing that string too.
class GridColumnsOnScreen : public LoginFixture
{
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        ASSERT_EQ(Login::authenticate(*m_session, u"admin"_s, u"907318"_s), Login::Fault::None);
        // Set before addRows, which files the persons under this number.
        m_session->unit.adminNo = u"320100"_s;
        addRows();
    }

    // Fills the person, document, transcript and recording tables, because check refuses an empty
    // grid. A failed ASSERT in here counts as a fatal failure of the set-up, and GoogleTest then
    // skips the test body.
    void addRows()
    {
        const QSqlDatabase db = m_session->database();
        const QStringList names{u"张三"_s, u"欧阳明远"_s, u"李四"_s};
        for (int i = 0; i < names.size(); ++i) {
            PersonRecord p;
            p.xm = names[i];
            // The counter is padded to four digits: i = 2 gives 370781197203150002, the full 18
            // characters, with the same birth date inside as csrq.
            p.sfzm = u"37078119720315%1"_s.arg(i, 4, 10, QLatin1Char('0'));
            p.xb = u"男"_s;
            p.csrq = QDate(1972, 3, 15);
            p.gzdw = u"某某市某某区人民政府办公室"_s;
            p.lxfs = u"13300000000"_s;
            p.jtzz = u"某某省某某市某某区某某街道某某小区"_s;
            QString error;
            ASSERT_TRUE(insertPerson(db, m_session->unit.adminNo, p, &error)) << qPrintable(error);
            StoredDocument d;
            // The loop does not set rybh itself; it is read after insertPerson has had the record,
            // so the person has to be inserted before the document.
            d.rybh = p.rybh;
            d.wjm = u"关于给予某某同志党内警告处分的决定.docx"_s;
            d.wh = u"纪发〔2026〕12号"_s;
            ASSERT_TRUE(DocumentStore::store(db, d, Clock::today(), &error)) << qPrintable(error);
        }
        QString error;
        // The twelve values bind by position to the twelve columns. The two-digit thcs and the
        // full date-times give the width checks texts of realistic length.
        ASSERT_TRUE(Db::exec(db,
                             u"insert into thxx (AJBH, ajmc, thlb, thdx_xm, thdx_xb, thdx_csrq, thkssj, thjssj, "
                             "cuserno, thcs, rylx, thdx_lxfs) values (?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                             {kTranscriptNo, u"关于与张三核实情况的谈话笔录"_s, u"谈话笔录"_s, u"张三"_s, u"男"_s,
                              u"1972-03-15 00:00:00"_s, u"2026-03-04 10:30:00"_s, u"2026-03-04 11:45:00"_s, u"admin"_s,
                              u"12"_s, u"证人"_s, u"13300000000"_s},
                             &error))
            << qPrintable(error);
        ASSERT_TRUE(insertRecording(db,
                                    {kTranscriptNo, u"关于与张三核实情况的谈话笔录"_s, u"2026-03-04 10:30:00"_s,
                                     u"2026-03-04 11:45:00"_s, u"视频照片/张三_20260304103000.mkv"_s},
                                    &error))
            << qPrintable(error);
    }

    // Every text of the columns titled whole fits its column as the grid
    // draws it (the text and the cell's margins), and the grid shows no
    // horizontal scroll bar.
    static void check(QTableView *grid, const QStringList &whole, const QString &where)
    {
        // A failed ASSERT returns from check alone, not from the test that called it.
        ASSERT_NE(grid, nullptr) << qPrintable(where);
        // Lets pending show, resize and layout events run; before that the column widths are not
        // the ones the user sees.
        QApplication::processEvents();
        const std::string name = where.toStdString();
        const QAbstractItemModel *model = grid->model();
        // Without rows the width loop below would have nothing to compare and would pass.
        EXPECT_GT(model->rowCount(), 0) << name;
        // The cell's text margin, counted on both sides below. With a metric of 2 the margin is 3,
        // so a text 100 px wide needs a column of at least 106 px.
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        const QFontMetrics metrics(grid->font());
        // A fixed 18-digit sample, so the identity-card column is held to a full number whatever
        // the rows contain.
        const int idWidth = metrics.horizontalAdvance(u"370781197203150018"_s);
        QStringList found;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            // A hidden column is not added to found, so a title that is expected but hidden fails
            // the comparison after the loop.
            if (!whole.contains(title) || grid->isColumnHidden(c))
                continue;
            found << title;
            if (title == u"身份证号"_s) {
                EXPECT_GE(grid->columnWidth(c), idWidth) << name;
            }
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString text = model->index(r, c).data().toString();
                EXPECT_GE(grid->columnWidth(c), metrics.horizontalAdvance(text) + 2 * margin)
                    << name << ", " << title.toStdString() << ": " << text.toStdString();
            }
        }
        // Found follows the model's column order, so callers list their titles in that order. A
        // missing, hidden or repeated column shows up as a difference.
        EXPECT_EQ(found, whole) << name;
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << name << ": grid " << grid->width() << " px";
    }
};

// The DISABLED_ prefix keeps this test out of an ordinary run, where the screen may have another
// size; it is meant for the child process that the parent test starts.
TEST_F(GridColumnsOnScreen, DISABLED_IdentifiersAndTimesShowWhole)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // On any other screen the widths measured below would say nothing, so the test stops here.
    ASSERT_EQ(screen->geometry().size(), kScreen);
    Session &s = *m_session;
    ProgramWindows programWindows(s);

    // The docked pages at the main window's size.
    MainWindow &window = programWindows.mainWindow();
    window.show();
    window.openEntry(Entry::TranscriptQuery);
    check(child<QTableView>(window.dockedPage(Entry::TranscriptQuery), u"grdResult"_s),
          {u"问话时间"_s, u"第几次问话"_s, u"出生日期"_s}, u"笔录查询"_s);
    window.openEntry(Entry::DocumentRequest);
    check(child<QTableView>(window.dockedPage(Entry::DocumentRequest), u"grdPerson"_s),
          {u"编号"_s, u"身份证号"_s, u"出生日期"_s}, u"文书呈请"_s);
    window.openEntry(Entry::DocumentQuery);
    QWidget *query = window.dockedPage(Entry::DocumentQuery);
    auto *persons = child<QTableView>(query, u"grdPerson"_s);
    check(persons, {u"编号"_s, u"身份证号"_s, u"出生日期"_s}, u"文书查询, 人员列表"_s);
    // The document grid depends on the current person; addRows stored one document for each, so
    // the first row will do.
    persons->setCurrentIndex(persons->model()->index(0, 0));
    check(child<QTableView>(query, u"grdPersonDocuments"_s), {u"序号"_s, u"日期"_s}, u"文书查询, 文件列表"_s);
    // The third grid lies on the second tab: the tab is brought forward first so that the grid is
    // laid out, then its query is run to give it rows.
    child<QTabWidget>(query, u"pgcQuery"_s)->setCurrentIndex(1);
    child<QPushButton>(query, u"btnQuery2"_s)->click();
    check(child<QTableView>(query, u"grdFoundDocuments"_s), {u"序号"_s, u"身份证号"_s, u"日期"_s},
          u"文书查询, 按文书报告查"_s);

    // The windows of their own, at their sizes.
    {
        PersonPickerDialog picker(s);
        picker.show();
        child<QPushButton>(&picker, u"btnQuery"_s)->click();
        check(child<QTableView>(&picker, u"grdPersons"_s), {u"编号"_s, u"身份证号"_s, u"出生日期"_s}, u"人员查询"_s);
    }
    {
        PersonRegisterDialog register_(s);
        register_.show();
        check(child<QTableView>(&register_, u"grdList"_s), {u"编号"_s, u"身份证号"_s}, u"人员管理"_s);
    }
    {
        UserManagementDialog users(s);
        users.show();
        check(child<QTableView>(&users, u"grdList"_s), {u"用户编号"_s}, u"用户管理"_s);
    }
    {
        const std::unique_ptr<DocumentTemplateDialog> templates(KeyListDialog::create<DocumentTemplateDialog>(s));
        templates->show();
        check(child<QTableView>(templates.get(), u"grdList"_s), {u"编号"_s}, u"呈请文书模板管理"_s);
    }
    {
        // The guard owns the window, so it is also destroyed when the ASSERT below leaves the test
        // early.
        auto *recordings = new RecordingListWindow(s);
        std::unique_ptr<RecordingListWindow> guard(recordings);
        ASSERT_TRUE(recordings->showTranscript(kTranscriptNo));
        recordings->show();
        check(child<QTableView>(recordings, u"grdFiles"_s), {u"开始时间"_s, u"结束时间"_s}, u"录音录像文件"_s);
    }
}

TEST(GridColumns, IdentifiersAndTimesShowWholeOnA1366x768Screen)
{
    const ChildRun run = runOnOffscreenScreen(u"GridColumnsOnScreen.*"_s, kScreen);
    // The exit code and the output are worth reading only if the child came to its end.
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // A filter that matches no test can also end with exit code 0, so the summary line has to
    // confirm that one test really ran.
    EXPECT_TRUE(run.output.contains(u"[  PASSED  ] 1 test."_s)) << run.output.toStdString();
}

} // namespace
