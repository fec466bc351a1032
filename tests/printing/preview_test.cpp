/*
 * Exercises the print preview from its pure text helpers up to the real dialogs, driven by
 * keyboard and mouse. The shared fixture supplies a temporary home, a fixed clock and a transcript
 * long enough for several pages. A test usually changes the ini files first, then opens a dialog,
 * and compares the composed page model, the widgets and the files written back. Order matters:
 * styles must be in place before the dialog composes its pages, and answers to modal windows must
 * be armed before the click that opens them.
 */
#include "keyinput.h"
#include "testhome.h"

#include "core/clock.h"
#include "core/ui/filedialogs.h"
#include "core/utilities.h"
#include "modal.h"
#include "printing/imageexport.h"
#include "printing/previewlogic.h"
#include "printing/transcriptprint.h"
#include "printing/ui/blankformpreviewdialog.h"
#include "printing/ui/pagepreview.h"
#include "printing/ui/printpreviewdialog.h"
#include "printing/ui/wordexporter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Needs neither home nor window: every helper here takes its inputs as arguments, the current time
// included, so the results depend on nothing else.
TEST(PreviewLogic, PageFieldZoomBoxAndNames)
{
    // Typed numbers are pulled into 1..count: 0 becomes 1 and 99 of 5 pages becomes 5. Empty text
    // gives no page at all, so it can be told from a request for page 1. The last row is too big
    // for a 32-bit int and still has to land on the last page instead of counting as unreadable.
    struct PageCase
    {
        const char *typed;
        int count;
        std::optional<int> page;
    } pages[] = {{"0", 5, 1}, {"3", 5, 3}, {"99", 5, 5}, {"", 5, std::nullopt}, {"99999999999", 5, 5}};
    for (const PageCase &c : pages)
        EXPECT_EQ(Preview::clampTypedPage(QString::fromLatin1(c.typed), c.count), c.page) << c.typed;

    // Blanks around the number and before the percent sign are ignored, and the result is a
    // factor, not a percentage: 150 % reads as 1.5.
    EXPECT_EQ(Preview::parseZoom(QStringLiteral(" 150 % ")), 1.5);
    // The fit words are no factor, so the parser gives nothing for them; zero percent is refused
    // in the same way.
    EXPECT_EQ(Preview::parseZoom(QStringLiteral("页宽")), std::nullopt);
    EXPECT_EQ(Preview::parseZoom(QStringLiteral("0%")), std::nullopt);
    // The factor is rounded to a whole percent: 1.254 is 125.4 %, shown as 125%.
    EXPECT_EQ(Preview::zoomText(1.254), QStringLiteral("125%"));

    const QDateTime now(QDate(2026, 12, 14), QTime(10, 30));
    // The name is the trimmed title, a dash, the subject, the count as 第2次 and the time down to
    // the minute, 10:30 on 14 December 2026 becoming 202612141030.
    EXPECT_EQ(Preview::exportBaseName(QStringLiteral(" 关于与张三核实情况的笔录 "), QStringLiteral("张三"),
                                      QStringLiteral("2"), now),
              QStringLiteral("关于与张三核实情况的笔录-张三第2次202612141030"));
    // Page 1 keeps the chosen name; later pages get their number before the extension, so page 3
    // of a.jpg is a_3.jpg.
    EXPECT_EQ(Preview::jpgPageFileName(QStringLiteral("/x/a.jpg"), 1), QStringLiteral("/x/a.jpg"));
    EXPECT_EQ(Preview::jpgPageFileName(QStringLiteral("/x/a.jpg"), 3), QStringLiteral("/x/a_3.jpg"));
    // The first date wins when it is valid, otherwise the second is used. Month and day carry no
    // leading zero, and the two trailing blanks are part of the text.
    EXPECT_EQ(Preview::signatureDateLine(QDate(2026, 3, 9), QDate(2026, 12, 14)), QStringLiteral("2026年3月9日  "));
    EXPECT_EQ(Preview::signatureDateLine(QDate(), QDate(2026, 12, 14)), QStringLiteral("2026年12月14日  "));
    EXPECT_EQ(Preview::confirmationSentence(QString()), QStringLiteral("以上笔录我已看过，与我所说的相符。"));
}

// Fixture for the tests that need composed pages or a dialog. It fixes "today" and the unit name,
// which the expected texts below rely on.
class PreviewTest : public TestHome
{
protected:
    void SetUp() override
    {
        // The session is a member of the base, so the base set-up comes before the unit name is
        // written into it.
        TestHome::SetUp();
        // Four days after the transcript's own dates, so a test can tell whether a printed date
        // came from the record or from the clock.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
        m_session->unit.name = QStringLiteral("某某市纪律检查委员会");
    }

    // Builds 60 questions and 60 answers, 120 paragraphs in all. The length matters: tests ask for
    // at least three pages and use the second page directly.
    static Transcript longTranscript()
    {
        Transcript v;
        v.title = QStringLiteral("关于与张三核实情况的笔录");
        v.category = QStringLiteral("谈话笔录");
        v.count = QStringLiteral("1");
        v.start = QDateTime(QDate(2026, 12, 10), QTime(9, 0));
        v.end = QDateTime(QDate(2026, 12, 10), QTime(11, 30));
        v.place = QStringLiteral("谈话室");
        v.interviewer.name = QStringLiteral("李四");
        v.recorder.name = QStringLiteral("王五");
        v.subject.name = QStringLiteral("张三");
        QStringList body;
        // Counting from 1 makes the last answer read 第60个回答, the text that the search and the PDF
        // tests look for at the end of the document.
        for (int i = 1; i <= 60; ++i) {
            body << QStringLiteral("问：第%1个问题，请你如实说明有关情况。").arg(i)
                 << QStringLiteral("答：我如实说明，这是第%1个回答，情况属实，没有隐瞒。").arg(i);
        }
        v.paragraphs = body;
        return v;
    }

    // Gives the caller an already shown dialog of known size. The caller owns it, so it can still
    // be questioned after it has been closed.
    std::unique_ptr<PrintPreviewDialog> open(PreviewSource source)
    {
        auto w = std::make_unique<PrintPreviewDialog>(*m_session, std::move(source));
        // A maximised or full-screen window would not keep the size set next, so the state is
        // cleared first.
        w->setWindowState(Qt::WindowNoState);
        w->resize(1000, 800);
        w->show();
        return w;
    }
};

TEST_F(PreviewTest, PageFieldIsClampedAndIndicatorFollows)
{
    auto w = open({false, longTranscript(), {}, 1});
    ASSERT_TRUE(w->pages().ok) << w->pages().error.toStdString();
    const int count = w->preview()->pageCount();
    // With fewer pages, the first and the last page would be too close to show that clamping works
    // in both directions.
    ASSERT_GE(count, 3);
    EXPECT_EQ(w->pageIndicator(), QStringLiteral("页 1 / %1").arg(count));

    auto *field = w->findChild<QLineEdit *>(QStringLiteral("edtPage"));
    field->setFocus();
    field->selectAll();
    // The key replaces the selected text, so the field holds just 0. The page stays 1 and the
    // field is rewritten to the page really shown.
    QTest::keyClick(field, Qt::Key_0);
    EXPECT_EQ(w->currentPage(), 1);
    EXPECT_EQ(field->text(), QStringLiteral("1"));
    // The 1 written back has to be selected again, or the new digits would be added to it.
    field->selectAll();
    typeText(field, QStringLiteral("99"));
    EXPECT_EQ(w->currentPage(), count);
    EXPECT_EQ(field->text(), QString::number(count));
    EXPECT_EQ(w->pageIndicator(), QStringLiteral("页 %1 / %1").arg(count));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblPageCount"))->text(), QStringLiteral("/%1").arg(count));
}

// Starts the fit once from a small and once from a large zoom, since the result must depend on the
// viewport alone.
TEST_F(PreviewTest, PageWidthFitsWhateverTheZoomWas)
{
    auto w = open({false, longTranscript(), {}, 1});
    PagePreview *view = w->preview();
    const QSizeF paper = Preview::paperUnits(w->pages().result.model.paperMm);
    for (const QString &before : {QStringLiteral("25%"), QStringLiteral("200%")}) {
        w->applyZoomText(before);
        w->applyZoomText(QStringLiteral("页宽"));
        // Paper width at zoom 1 times the fitted zoom must fill the viewport less 32 units, within
        // one unit of rounding.
        EXPECT_NEAR(view->zoom() * paper.width(), view->viewport()->width() - 32, 1.0);
        // After a fit the box shows the percentage reached, not the word that was applied.
        EXPECT_EQ(w->findChild<QComboBox *>(QStringLiteral("cmbZoom"))->currentText(), Preview::zoomText(view->zoom()));
    }
    w->applyZoomText(QStringLiteral("整页"));
    // Only an upper bound is checked: a whole page has to fit in height, but the width may be what
    // limits the zoom.
    EXPECT_LE(view->zoom() * paper.height(), view->viewport()->height() - 32 + 1.0);
}

TEST_F(PreviewTest, SignatureSentenceSavedIntoThePerKindStyle)
{
    // The per-kind style of 询问笔录 is in force.
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("sys/dysz.ini")), path(QStringLiteral("sys/dysz_询问笔录.ini"))));
    // The copied file alone changes nothing; print_ys = 1 is what lets a kind's own style take
    // part.
    ASSERT_TRUE(writeIni(path(QStringLiteral("sys/dwsz.ini")), QStringLiteral("UnitInfo"), QStringLiteral("print_ys"),
                         QStringLiteral("1")));
    Transcript v = longTranscript();
    v.category = QStringLiteral("询问笔录");
    auto w = open({false, v, {}, 1});
    // Read before anything is saved, so the end of the test can prove that the common style was
    // left alone.
    const QString mainSentence =
        readIni(path(QStringLiteral("sys/dysz.ini")), QStringLiteral("其他设置"), QStringLiteral("dyqmts"));
    auto *sentence = w->findChild<QLineEdit *>(QStringLiteral("edtQMTS"));
    EXPECT_EQ(sentence->text(), QStringLiteral("以上笔录我已看过，与我所说的相符。"));
    // The date comes from the transcript, 10 December, not from the clock, which stands at 14
    // December.
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("edtQMRQ"))->text(), QStringLiteral("2026年12月10日  "));
    sentence->setText(QStringLiteral("以上笔录我看过，和我说的一样。"));
    // Must write to the style file in force, here the one for 询问笔录, and report success.
    w->saveSignatureSetting();
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("保存成功"));
    EXPECT_EQ(
        readIni(path(QStringLiteral("sys/dysz_询问笔录.ini")), QStringLiteral("其他设置"), QStringLiteral("dyqmts")),
        QStringLiteral("以上笔录我看过，和我说的一样。"));
    EXPECT_EQ(readIni(path(QStringLiteral("sys/dysz.ini")), QStringLiteral("其他设置"), QStringLiteral("dyqmts")),
              mainSentence);
}

TEST_F(PreviewTest, UnitNameIsTheStyleFilesReadAtEachPreview)
{
    // The kind's own style names another unit than the session.
    const QString kindStyle = path(QStringLiteral("sys/dysz_询问笔录.ini"));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("sys/dysz.ini")), kindStyle));
    ASSERT_TRUE(writeIni(kindStyle, QStringLiteral("单位名称设置"), QStringLiteral("dwmc"),
                         QStringLiteral("某某县监察委员会")));
    ASSERT_TRUE(writeIni(path(QStringLiteral("sys/dwsz.ini")), QStringLiteral("UnitInfo"), QStringLiteral("print_ys"),
                         QStringLiteral("1")));
    Transcript v = longTranscript();
    v.category = QStringLiteral("询问笔录");
    auto w = open({false, v, {}, 1});
    // Reads the pages anew at each call, so the same check serves before and after the style is
    // saved. A page without this item gives an empty string.
    const auto unitLine = [&] {
        const Printing::TextItem *t = w->pages().result.model.pages.value(0).text(QStringLiteral("dwmc"));
        return t ? t->text : QString();
    };
    EXPECT_EQ(unitLine(), QStringLiteral("某某县监察委员会"));

    // A name saved in the style window prints at once.
    bool edited = false;
    // Armed before the click below, because a modal window keeps that click from returning until
    // it is closed.
    onNextModal<QWidget>([&edited](QWidget *style) {
        auto *name = style->findChild<QLineEdit *>(QStringLiteral("edt_dwmc"));
        ASSERT_NE(name, nullptr);
        // The old name is selected and deleted first; otherwise the typed name would be joined to
        // it.
        name->setFocus();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        typeText(name, QStringLiteral("某某区监察委员会"));
        QTest::mouseClick(style->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        // A failed ASSERT inside the lambda leaves only the lambda. This flag lets the test itself
        // notice that the edit was not carried out.
        edited = true;
        if (style->isVisible())
            style->close(); // never leave the test waiting
    });
    auto *toolBar = w->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    // Clicks the button that the tool bar made for the action, which is the way a user reaches it.
    QTest::mouseClick(toolBar->widgetForAction(w->findChild<QAction *>(QStringLiteral("btnStyle"))), Qt::LeftButton);
    ASSERT_TRUE(edited);
    EXPECT_EQ(readIni(kindStyle, QStringLiteral("单位名称设置"), QStringLiteral("dwmc")),
              QStringLiteral("某某区监察委员会"));
    // The same dialog must have composed its pages again; it was neither closed nor reopened.
    EXPECT_EQ(unitLine(), QStringLiteral("某某区监察委员会"));
}

// The style window opened from the preview shows where the preview placed the
// title elements (the unit name centred, the particulars block below the
// title) and saves those positions and the first page's rows with the style.
TEST_F(PreviewTest, StyleWindowShowsAndSavesThePositionsOfThePreview)
{
    auto w = open({false, longTranscript(), {}, 1});
    ASSERT_TRUE(w->pages().ok) << w->pages().error.toStdString();
    // Taken as a copy before the style window opens, so the comparisons refer to the placement the
    // user was looking at.
    const PageCompose::Placement placed = w->pages().result.placed;
    // Tests that the values are present, since they are dereferenced below.
    ASSERT_TRUE(placed.unitName.left && placed.particulars.top && placed.firstPageRows);
    const QString style = path(QStringLiteral("sys/dysz.ini"));
    // The file says 0 while the preview placed the name elsewhere. Without this difference the
    // final comparisons could pass although nothing was saved.
    ASSERT_EQ(readIni(style, QStringLiteral("单位名称设置"), QStringLiteral("dwmc_left")), QStringLiteral("0"));
    ASSERT_NE(*placed.unitName.left, 0);

    // Filled while the style window is open. If the handler does not run, they stay empty and the
    // comparisons with the placed numbers fail.
    QString shownLeft, shownTop;
    onNextModal<QWidget>([&](QWidget *window) {
        auto *left = window->findChild<QLineEdit *>(QStringLiteral("edt_dwmc_left"));
        auto *top = window->findChild<QLineEdit *>(QStringLiteral("edt_gdnr_top"));
        ASSERT_TRUE(left && top);
        shownLeft = left->text();
        shownTop = top->text();
        // Saves without typing anything, so what reaches the file is what the window was given by
        // the preview.
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        if (window->isVisible())
            window->close();
    });
    auto *toolBar = w->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    QTest::mouseClick(toolBar->widgetForAction(w->findChild<QAction *>(QStringLiteral("btnStyle"))), Qt::LeftButton);
    EXPECT_EQ(shownLeft, QString::number(*placed.unitName.left));
    EXPECT_EQ(shownTop, QString::number(*placed.particulars.top));
    EXPECT_EQ(readIni(style, QStringLiteral("单位名称设置"), QStringLiteral("dwmc_left")),
              QString::number(*placed.unitName.left));
    EXPECT_EQ(readIni(style, QStringLiteral("其他设置"), QStringLiteral("gdnr_blsy_hs")),
              QString::number(*placed.firstPageRows));
}

TEST_F(PreviewTest, FindMovesToThePageOfTheText)
{
    auto w = open({false, longTranscript(), {}, 1});
    // Answer 60 is the last paragraph, so finding it has to turn from page 1 to the last page;
    // text that is absent gives false.
    ASSERT_TRUE(w->findText(QStringLiteral("第60个回答")));
    EXPECT_EQ(w->currentPage(), w->preview()->pageCount());
    EXPECT_FALSE(w->findText(QStringLiteral("不存在的文字")));
}

TEST_F(PreviewTest, PdfAndJpgExports)
{
    auto w = open({false, longTranscript(), {}, 1});
    const QString pdf = path(QStringLiteral("导出文件/a.pdf"));
    QDir().mkpath(path(QStringLiteral("导出文件")));
    ASSERT_TRUE(w->exportPdf(pdf));
    // The text check runs only where pdftotext is installed; elsewhere the successful export is
    // all that is tested for the PDF.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(30000));
        // The dash argument sends the text to standard output. The layout mode may put blanks
        // between characters, so they are removed before searching for whole phrases.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).remove(u' ');
        EXPECT_TRUE(text.contains(QStringLiteral("某某市纪律检查委员会")));
        EXPECT_TRUE(text.contains(QStringLiteral("第60个回答")));
    }
    // One image per page is expected, and the list is in page order: index 1 is page 2, named
    // a_2.jpg.
    const QStringList jpgs = w->exportJpg(path(QStringLiteral("导出文件/a.jpg")));
    EXPECT_EQ(jpgs.size(), w->preview()->pageCount());
    EXPECT_EQ(jpgs.value(1), path(QStringLiteral("导出文件/a_2.jpg")));
    // Loading the file again proves that it holds a readable image and is not just a name in the
    // list.
    EXPECT_FALSE(QImage(jpgs.value(0)).isNull());
}

// A character that no typeface has is named with its page and line before the
// export; the user may stop there.
TEST_F(PreviewTest, ExportNamesCharactersThatCannotBePrinted)
{
    Transcript v = longTranscript();
    v.paragraphs = QStringList{QStringLiteral("问：你叫什么名字？"), QStringLiteral("答：我叫张𰀀。")};
    auto w = open({false, v, {}, 1});
    auto *toolBar = w->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    QWidget *pdfButton = toolBar->widgetForAction(w->findChild<QAction *>(QStringLiteral("btnPdf")));
    const QString pdf = path(QStringLiteral("导出文件/rare.pdf"));
    // No comes first: after a Yes the file would already exist, and its absence could no longer be
    // checked.
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        m_messages.clear();
        m_messages.queueAnswer(answer);
        // A path is queued in both rounds, so the answer to the question alone decides whether a
        // file appears.
        FileDialogs::queueAnswer(pdf);
        QTest::mouseClick(pdfButton, Qt::LeftButton);
        // Exactly one message per round, so even the completed export adds none of its own.
        ASSERT_EQ(m_messages.shown().size(), 1);
        EXPECT_EQ(m_messages.shown()[0].icon, MsgIcon::Question);
        EXPECT_TRUE(m_messages.lastText().contains(QStringLiteral("“𰀀”（U+30000），第1页第2行")))
            << m_messages.lastText().toStdString();
        EXPECT_EQ(QFile::exists(pdf), answer == MsgResult::Yes);
    }
}

TEST_F(PreviewTest, RenderedPageHasTheRuledLinesWhereThePositionsSay)
{
    const TranscriptPages t = composeTranscript(m_home, longTranscript());
    ASSERT_TRUE(t.ok);
    const Printing::PageModel &m = t.result.model;
    ASSERT_GE(m.pages.size(), 2);
    // The page index counts from 0, so this is the second page, matching pages[1] in the loop
    // below.
    const QImage page = Printing::renderPage(m, 1, 96);
    // Margins are in millimetres and the image has 96 dots per inch: 28 mm would be 28 * 96 /
    // 25.4, about 105.8 pixels. The other positions are added unscaled, as one unit is one pixel
    // at this resolution.
    const double left = m.marginsMm.left() * 96 / 25.4;
    const double top = m.marginsMm.top() * 96 / 25.4;
    // One unit inside the right edge of the text area.
    const int x = qRound(left + m.pageWidth - 1);
    int checked = 0;
    // Starts at the page's first ruled position, but not before index 1.
    for (qsizetype i = std::max(1, m.pages[1].ruledFrom); i < m.ruledPositions.size(); ++i) {
        const int y = qRound(top + m.ruledPositions[i]);
        int darkest = 255;
        // Rounding can move a line by a pixel, so the row above and the row below are examined too
        // and the darkest of the three counts.
        for (int dy = -1; dy <= 1; ++dy)
            darkest = std::min(darkest, qGray(page.pixel(x, y + dy)));
        EXPECT_LT(darkest, 160) << "ruled line " << i << " at y " << y;
        ++checked;
    }
    // Guards against a loop that ran over few or no positions and therefore found nothing wrong.
    EXPECT_GE(checked, 20);
    // Between two ruled lines, beyond the right edge of the text area, the paper is white.
    const int beyond = qRound(left + m.pageWidth + 4);
    const int between = qRound(top + (m.ruledPositions[5] + m.ruledPositions[6]) / 2);
    EXPECT_EQ(qGray(page.pixel(beyond, between)), 255);
}

TEST_F(PreviewTest, MissingStyleFileGivesMessageAndEmptyPreview)
{
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("sys/dysz.ini"))));
    // The dialog still has to open without its style file: one error text, no pages, and an
    // indicator that reads 0 / 0 instead of claiming a page 1.
    auto w = open({false, longTranscript(), {}, 1});
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("打印参数设置文件不存在，程序退出！"));
    EXPECT_EQ(w->preview()->pageCount(), 0);
    EXPECT_EQ(w->pageIndicator(), QStringLiteral("页 0 / 0"));
}

TEST_F(PreviewTest, BlankFormFillsExactlyTheAskedPages)
{
    // One particulars row; signature only at the end of the text, then on every page.
    const QString gdnr = path(QStringLiteral("sys/dysz_gdnr.ini"));
    // The whole section is emptied first, or the rows already there would be composed along with
    // the single one written next.
    ASSERT_TRUE(eraseIniSection(gdnr, QStringLiteral("笔录规定内容文字显示设置")));
    ASSERT_TRUE(writeIni(gdnr, QStringLiteral("笔录规定内容文字显示设置"), QStringLiteral("0"),
                         QStringLiteral("S时间：{[thsj]}-500")));
    for (const QString &position : {QStringLiteral("末页尾部"), QStringLiteral("每页尾部")}) {
        ASSERT_TRUE(writeIni(path(QStringLiteral("sys/dysz.ini")), QStringLiteral("笔录内容设置"),
                             QStringLiteral("thnr_qm_wz"), position));
        // S is the number of rows the signature takes from each page. It is 0 when the signature
        // follows the text, as then no row is held back.
        const int S = position == QStringLiteral("每页尾部") ? int(readSignatureLines(m_home, QString()).size()) : 0;
        // With 4 signature rows on every page, 3 pages and F rows on the first, the blank lines
        // asserted below are F - 4 + 2 * (22 - 4) = F + 32.
        for (int pages : {1, 2, 3}) {
            const TranscriptPages t = composeBlankForm(m_home, QStringLiteral("谈话笔录"), pages);
            ASSERT_TRUE(t.ok) << t.error.toStdString();
            EXPECT_EQ(t.result.particularsRows, 1);
            ASSERT_EQ(t.result.model.pages.size(), pages) << qPrintable(position);
            // Every ruled row is used: the first page below the title band, the
            // others whole; the blank lines are those rows less the signature rows.
            EXPECT_EQ(t.result.lines.contentLines, t.result.firstPageLines - S + (pages - 1) * (22 - S))
                << qPrintable(position);
            EXPECT_EQ(t.result.model.pages[0].body.size(), t.result.firstPageLines) << qPrintable(position);
            // Later pages have 22 rows in either placement, so the body counts the signature rows
            // as well as the blank ones.
            for (int p = 1; p < pages; ++p)
                EXPECT_EQ(t.result.model.pages[p].body.size(), 22) << qPrintable(position) << p;
        }
    }
    BlankFormPreviewDialog blank(*m_session, QStringLiteral("谈话笔录"), 2);
    EXPECT_EQ(blank.windowTitle(), QStringLiteral("预览"));
    EXPECT_EQ(blank.preview()->pageCount(), 2);
}

TEST_F(PreviewTest, BlankFormSignaturePanelKeepsTheSavedSentence)
{
    const QString custom = QStringLiteral("以上笔录我看过，和我说的一样。");
    // Written before the dialog is built, so that a fall back to the stock sentence would show.
    ASSERT_TRUE(
        writeIni(path(QStringLiteral("sys/dysz.ini")), QStringLiteral("其他设置"), QStringLiteral("dyqmts"), custom));
    BlankFormPreviewDialog blank(*m_session, QStringLiteral("谈话笔录"), 1);
    blank.setWindowState(Qt::WindowNoState);
    blank.resize(1000, 800);
    blank.show();
    // The clicks below need a window that is on screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&blank));

    // 签字提示 shows the panel with the sentence of the style and today's date.
    auto *toolBar = blank.findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    auto *signature = blank.findChild<QAction *>(QStringLiteral("btnSignature"));
    QTest::mouseClick(toolBar->widgetForAction(signature), Qt::LeftButton);
    auto *panel = blank.findChild<QWidget *>(QStringLiteral("pnlSignature"));
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(blank.findChild<QLineEdit *>(QStringLiteral("edtQMTS"))->text(), custom);
    // A blank form has no transcript to take a date from, so the fixed clock supplies it.
    EXPECT_EQ(blank.findChild<QLineEdit *>(QStringLiteral("edtQMRQ"))->text(), QStringLiteral("2026年12月14日  "));

    // Saving without a change keeps the sentence of the style file.
    auto *link = blank.findChild<QLabel *>(QStringLiteral("lblSaveSignature"));
    // The save control is a label, so the click is aimed at the middle of its text area.
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("保存成功"));
    EXPECT_EQ(readIni(path(QStringLiteral("sys/dysz.ini")), QStringLiteral("其他设置"), QStringLiteral("dyqmts")),
              custom);
}

} // namespace

// A 1366x768 screen less its task bar, at 100 % and at 125 % scaling (where
// the window has 1/1.25 as many pixels of its own): the tool bar shows every
// button, the Word export's and the last ones included, without its overflow
// arrow.
TEST_F(PreviewTest, ToolBarFitsA1366By768ScreenAtBothScalings)
{
    // An exporter that does nothing: the test needs the Word button in the bar, not an export.
    struct NoWord : WordExporter
    {
        void exportWord(QWidget *, const PreviewSource &, std::function<void(bool)>) override {}
    } word;
    for (const double scale : {1.0, 1.25}) {
        SCOPED_TRACE(scale);
        PrintPreviewDialog w(*m_session, {false, longTranscript(), {}, 1}, &word);
        w.setWindowState(Qt::WindowNoState);
        // Allows 16 units for the window frame's width and 38 for its height. This gives 1350 x
        // 690 at scale 1 and 1076 x 544 at 1.25.
        w.resize(int(1366 / scale) - 16, int(728 / scale) - 38);
        w.show();
        // Lets the pending layout work run, since button positions are read right after.
        QCoreApplication::processEvents();
        auto *bar = w.findChild<QToolBar *>(QStringLiteral("ToolBar1"));
        ASSERT_TRUE(bar);
        // This is the name Qt itself gives the overflow button. It may be missing altogether, so a
        // null result passes too.
        auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        EXPECT_FALSE(more && more->isVisible());
        for (const char *name : {"btnPrint", "btnWord", "btnSignature", "btnNext", "btnLast", "btnClose"}) {
            QWidget *button = bar->widgetForAction(w.findChild<QAction *>(QString::fromLatin1(name)));
            ASSERT_TRUE(button) << name;
            EXPECT_TRUE(button->isVisible()) << name;
            // A button can be visible and still be cut off at the edge, so its whole rectangle
            // must lie within the bar.
            EXPECT_TRUE(bar->rect().contains(button->geometry())) << name;
            if (auto *tool = qobject_cast<QToolButton *>(button)) { // the caption whole
                // The ampersand only marks the shortcut letter and is not drawn, so it is left out
                // of the measured width.
                EXPECT_GE(tool->width(), tool->fontMetrics().horizontalAdvance(tool->text().remove(u'&'))) << name;
            }
        }
    }
}

TEST_F(PreviewTest, AltXClosesThePreviewAsItsCaptionSays)
{
    auto w = open({false, longTranscript(), {}, 1});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    // Qt delivers window shortcuts only to the active window; without this wait the key could
    // arrive too early.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto *pageField = w->findChild<QLineEdit *>(QStringLiteral("edtPage"));
    pageField->setFocus();
    // Sent to the page field on purpose: the shortcut must also work while a text field has the
    // focus.
    QTest::keyClick(pageField, Qt::Key_X, Qt::AltModifier);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
}
