#include "core/utilities.h"
#include "printing/bundledfonts.h"
#include "printing/composetools.h"
#include "printing/pagecompose.h"
#include "printing/pagepainter.h"
#include "printing/transcriptprint.h"
#include "testhome.h"

#include <QApplication>
#include <QFile>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
using namespace Printing;

namespace {

// Each answer adds two paragraphs, a question that fits one row and a reply that has to be broken.
// The default of 3 gives 6 paragraphs; 12 gives 24, enough to run onto a second page, which the
// tests of page breaks, footers and continuation headers depend on. The count, times and names are
// repeated literally in expectations further down, so changing one here means changing those too.
Transcript sampleValues(int answers = 3)
{
    Transcript v;
    v.category = u"谈话笔录"_s;
    v.count = u"3"_s;
    v.start = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
    v.end = QDateTime(QDate(2026, 12, 14), QTime(11, 5));
    v.place = u"某某市纪委谈话室"_s;
    v.interviewer.name = u"李四"_s;
    v.secondInterviewer.name = u"王五"_s;
    v.recorder.name = u"赵六"_s;
    v.subject.name = u"张三"_s;
    v.subject.workUnit = u"某某局"_s;
    v.subject.post = u"局长"_s;
    QStringList body;
    for (int i = 0; i < answers; ++i) {
        body << u"问：请你谈一下你的个人基本情况。"_s
             << u"答：我叫张三，1975年3月出生，汉族，大学学历，1996年7月参加工作，现任某某局局长（正处级）。"_s;
    }
    v.paragraphs = body;
    return v;
}

// Keeps the order of page.texts, so a caller can check the sequence of the items as well as their
// presence.
QStringList namesOf(const Page &page)
{
    QStringList names;
    for (const auto &t : page.texts)
        names << t.name;
    return names;
}

} // namespace

// The composer is given m_home and the style edits go through path(), which leads into the same
// folder, so what setStyle writes is what the next compose call reads.
class PageComposeTest : public TestHome
{
protected:
    TranscriptPages compose(const Transcript &v = sampleValues()) { return composeTranscript(m_home, v); }
    // ASSERT_TRUE can only be used in a function returning void. A failed write is reported here
    // and ends this helper, not the test that called it.
    void setStyle(const QString &section, const QString &key, const QString &value)
    {
        ASSERT_TRUE(writeIni(path(u"sys/dysz.ini"_s), section, key, value));
    }
};

TEST_F(PageComposeTest, FirstPageTitleBlockInOrderAndSnappedToTheRuledLines)
{
    const TranscriptPages p = compose();
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    const Page &first = p.result.model.pages.first();
    const QStringList names = namesOf(first);
    // Unit name, title, talk count, then the particulars (label, value) in list order.
    const QStringList head = {u"dwmc"_s,        u"blmc"_s,       u"thcs_1"_s,     u"thcs_2"_s,      u"thcs_3"_s,
                              u"thsja0_0"_s,    u"thsja0_1"_s,   u"thdda1_0"_s,   u"thdda1_1"_s,    u"gthr_xma2_0"_s,
                              u"gthr_xma2_1"_s, u"jlr_xma3_0"_s, u"jlr_xma3_1"_s, u"thdx_xma4_0"_s, u"thdx_xma4_1"_s};
    ASSERT_GE(names.size(), head.size());
    EXPECT_EQ(names.mid(0, head.size()), head);
    EXPECT_FALSE(names.contains(u"dwmc1"_s));         // empty second line
    EXPECT_FALSE(names.contains(u"thdx_sfzha6_0"_s)); // hidden item

    const double pw = p.result.model.pageWidth;
    EXPECT_EQ(pw, 605);
    const TextItem *unit = first.text(u"dwmc"_s);
    const TextItem *title = first.text(u"blmc"_s);
    ASSERT_TRUE(unit && title);
    EXPECT_EQ(unit->text, u"某某市纪律检查委员会"_s);
    EXPECT_EQ(unit->rect.top(), 0);
    EXPECT_EQ(unit->rect.height(), 29);                     // 二号 = 22 pt
    EXPECT_EQ(title->rect.top(), unit->rect.bottom() + 12); // apart, not touching
    EXPECT_EQ(title->text, u"谈话笔录"_s);
    // The talk count is flush right under the title, the number underlined.
    EXPECT_EQ(first.text(u"thcs_2"_s)->text, u"3"_s);
    EXPECT_DOUBLE_EQ(first.text(u"thcs_3"_s)->rect.right(), pw);
    EXPECT_EQ(first.text(u"thcs_1"_s)->rect.top(), title->rect.bottom());
    // The centred positions are written back.
    EXPECT_EQ(p.result.placed.unitName.left, qRound(pw / 2) - qRound(10 * 29 / 2.0));
    EXPECT_EQ(p.result.placed.title.top, 41);

    // Particulars: 谈话人 and 记录人 share a row; 被谈话人 starts a new one and the
    // value box before it reaches the right edge.
    const TextItem *talkers = first.text(u"gthr_xma2_1"_s);
    const TextItem *recorder = first.text(u"jlr_xma3_0"_s);
    const TextItem *recorderValue = first.text(u"jlr_xma3_1"_s);
    const TextItem *person = first.text(u"thdx_xma4_0"_s);
    EXPECT_EQ(recorder->rect.top(), talkers->rect.top());
    EXPECT_EQ(recorder->rect.left(), talkers->rect.right());
    EXPECT_DOUBLE_EQ(recorderValue->rect.right(), pw);
    EXPECT_GT(person->rect.top(), recorder->rect.top());
    EXPECT_EQ(person->rect.left(), 0);
    EXPECT_EQ(first.text(u"thsja0_1"_s)->text, u"2026年12月14日9时30分 至 2026年12月14日11时5分"_s);
    EXPECT_EQ(first.text(u"gthr_xma2_1"_s)->text, u"李四、王五"_s);
    EXPECT_EQ(p.result.particularsRows, 5);

    // The last row stands on a ruled line: its value's underline is that line,
    // and the body starts on it. Label and value share a baseline, and the
    // line lies below the descenders.
    const TextItem *last = first.text(u"thdx_gzdwzwa5_1"_s);
    const LineItem *underline = first.line(u"thdx_gzdwzwl_l5"_s);
    ASSERT_TRUE(last && underline);
    const double s = underline->from.y();
    EXPECT_TRUE(ruledLinePositions().contains(int(s)));
    EXPECT_EQ(underline->to.y(), s);
    EXPECT_EQ(p.result.titleBandHeight, s);
    ASSERT_FALSE(first.body.isEmpty());
    EXPECT_EQ(first.body.first().row.top(), s);
    EXPECT_EQ(underline->from.x(), last->rect.left());
    EXPECT_EQ(underline->to.x(), pw);
    EXPECT_DOUBLE_EQ(PageCompose::baselineOf(*last), PageCompose::baselineOf(*first.text(u"thdx_gzdwzwa5_0"_s)));
    EXPECT_GE(s - PageCompose::baselineOf(*last), 0.25 * PageCompose::emOf(last->font.points));
    EXPECT_LE(last->rect.bottom(), s); // the white box does not hide the ruled line
    // The first page holds every ruled row below the band.
    const int rowsBelow = int(ruledLinePositions().size() - 1 - ruledLinePositions().indexOf(int(s)));
    EXPECT_EQ(p.result.firstPageLines, rowsBelow);
    EXPECT_EQ(p.result.placed.firstPageRows, rowsBelow + 5);
}

TEST_F(PageComposeTest, BodyLinesSitInTheRuledRowsAndSignaturesEndTheLastPage)
{
    const TranscriptPages p = compose(sampleValues(12));
    ASSERT_TRUE(p.ok);
    const auto &pages = p.result.model.pages;
    ASSERT_GE(pages.size(), 2);
    const QList<int> &P = ruledLinePositions();
    // The first page is filled to its last row only because the text runs on to a second page;
    // with little text this equality would not have to hold.
    EXPECT_EQ(pages[0].body.size(), p.result.firstPageLines);
    EXPECT_EQ(pages[1].body.size(), 22);
    for (int i = 0; i < 22; ++i) {
        // Row i lies between lines i and i + 1, so a page without a title band uses the whole
        // table, from its first position to its last.
        EXPECT_EQ(pages[1].body[i].row.top(), P[i]);
        EXPECT_EQ(pages[1].body[i].row.bottom(), P[i + 1]);
    }
    // 末页尾部: the four signature lines fill the last four rows of the last page.
    const Page &lastPage = pages.last();
    const int n = int(lastPage.body.size());
    ASSERT_GE(n, 4);
    EXPECT_EQ(lastPage.body[n - 4].text, u"以上笔录我已看过，与我所说的相符。"_s);
    // The signatures are tied to the bottom row, not to the end of the text, so the last row ends
    // at 854 however little text the page carries.
    EXPECT_EQ(lastPage.body[n - 1].row.bottom(), 854);
    // A broken line is justified across the width; a paragraph's last line is not.
    bool sawJustified = false, sawPlain = false;
    for (const auto &b : pages[1].body) {
        sawJustified |= b.justify;
        sawPlain |= !b.justify;
        if (b.justify) {
            EXPECT_EQ(b.row.width(), 605);
        }
    }
    EXPECT_TRUE(sawJustified && sawPlain);
}

TEST_F(PageComposeTest, PageNumbersInEachStyleAndPosition)
{
    struct Case
    {
        QString gs, where;
        QStringList texts;
        double top;
    };
    const QList<Case> cases = {
        {u"3"_s, u"右下角"_s, {u" 第"_s, u"1"_s, u"页"_s, u" 共"_s, u"N"_s, u"页"_s}, 854 + 15},
        {u"1"_s, u"右下角"_s, {u" 第"_s, u"1"_s, u"页"_s}, 854 + 15},
        {u"2"_s, u"右上角"_s, {u" 共"_s, u"N"_s, u"页"_s}, 854 - 915},
        {u"0"_s, u"右下角"_s, {}, 0},
    };
    for (const Case &c : cases) {
        setStyle(u"页脚设置"_s, u"footer_ym_gs"_s, c.gs);
        setStyle(u"页脚设置"_s, u"footer_ym_wz"_s, c.where);
        const TranscriptPages p = compose(sampleValues(12));
        ASSERT_TRUE(p.ok);
        const int total = int(p.result.model.pages.size());
        ASSERT_GE(total, 2);
        QStringList expected = c.texts;
        expected.replaceInStrings(u"N"_s, QString::number(total));
        const Page &page = p.result.model.pages.first();
        QStringList shown;
        double right = 0;
        for (const auto &t : page.texts) {
            if (t.name.startsWith(u"footer_ym"_s) || t.name == u"curpage"_s || t.name == u"tolpage"_s) {
                shown << t.text;
                EXPECT_EQ(t.rect.top(), c.top) << c.gs.toStdString();
                right = std::max(right, t.rect.right());
            }
        }
        EXPECT_EQ(shown, expected) << c.gs.toStdString();
        if (!c.texts.isEmpty()) {
            EXPECT_DOUBLE_EQ(right, 605);
            EXPECT_TRUE(page.line(u"footer_ym_l"_s));
            EXPECT_EQ(p.result.placed.pageNumbers.top, int(c.top - 854));
        }
    }
}

TEST_F(PageComposeTest, HeaderSkipsTheFirstPageUnlessAskedFor)
{
    setStyle(u"页眉设置"_s, u"header"_s, u"续页"_s);
    TranscriptPages p = compose(sampleValues(12));
    ASSERT_TRUE(p.ok);
    const auto &pages = p.result.model.pages;
    ASSERT_GE(pages.size(), 2);
    // A null pointer means that the header was not placed. The first page has a header name of its
    // own, title_header1, so both names must be absent here.
    EXPECT_FALSE(pages[0].text(u"header1"_s));
    EXPECT_FALSE(pages[0].text(u"title_header1"_s));
    const TextItem *h = pages[1].text(u"header1"_s);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->text, u"续页"_s);
    EXPECT_EQ(h->align, Align::Right);
    // Negative coordinates lie above the text area, inside the top margin, so the header takes no
    // room from the body rows.
    EXPECT_EQ(h->rect.bottom(), -5);

    setStyle(u"页眉设置"_s, u"header_syxs"_s, u"1"_s);
    // The assignment replaces the pages that h points into, so from here on the items are looked
    // up again.
    p = compose(sampleValues(12));
    const TextItem *t = p.result.model.pages[0].text(u"title_header1"_s);
    ASSERT_TRUE(t);
    // The first page's header ends at -8 with its rule 2 units lower at -6, both still above the
    // text area.
    EXPECT_EQ(t->rect.bottom(), -8);
    EXPECT_EQ(p.result.model.pages[0].line(u"title_header1_line"_s)->from.y(), -6);
}

TEST_F(PageComposeTest, TalkCountStylesAndKindWording)
{
    setStyle(u"谈话次数设置"_s, u"thcs_style"_s, u"中文数字[一]"_s);
    Transcript v = sampleValues();
    // The category does more than supply the title: it also replaces 谈话 in the labels, so 被谈话人
    // becomes 被讯问人. The count stays "3" in the values and only its printed form changes to 三.
    v.category = u"讯问笔录"_s;
    TranscriptPages p = compose(v);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.result.model.pages[0].text(u"thcs_2"_s)->text, u"三"_s);
    EXPECT_EQ(p.result.model.pages[0].text(u"blmc"_s)->text, u"讯问笔录"_s);
    EXPECT_EQ(p.result.model.pages[0].text(u"thdx_xma4_0"_s)->text, u"被讯问人："_s);

    setStyle(u"谈话次数设置"_s, u"thcs_style"_s, u"不显示"_s);
    p = compose(v);
    EXPECT_FALSE(p.result.model.pages[0].text(u"thcs_2"_s));
    // The particulars move up under the title (12 units below the unit name).
    EXPECT_LE(p.result.model.pages[0].text(u"thsja0_0"_s)->rect.top(), 29 * 2 + 12 + 20 + 3);
}

TEST_F(PageComposeTest, SignatureOnEveryPageTakesTheLastRows)
{
    setStyle(u"笔录内容设置"_s, u"thnr_qm_wz"_s, u"每页尾部"_s);
    const TranscriptPages p = compose(sampleValues(12));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.result.placed.pageNumbers.top, 180); // 4 x 40 + 20
    for (const Page &page : p.result.model.pages) {
        ASSERT_GE(page.body.size(), 4);
        EXPECT_EQ(page.body.back().text, u"记录人签名：　　　　　　　年　　月　　日"_s);
        EXPECT_EQ(page.body.back().row.bottom(), 854);
        EXPECT_LE(page.body.size(), 22);
        EXPECT_TRUE(page.line(u"footer_line"_s));
    }
    EXPECT_EQ(p.result.model.pages[1].body.size(), 22); // 18 lines of text + 4 signature lines
}

TEST_F(PageComposeTest, ShippedSignatureLinesSignForEveryoneAtTheEndOfTheText)
{
    const QStringList signatures = {
        u"以上笔录我已看过，与我所说的相符。"_s, u"被谈话人签名：　　　　　　年　　月　　日"_s,
        u"谈话人签名：　　　　　　　年　　月　　日"_s, u"记录人签名：　　　　　　　年　　月　　日"_s};
    EXPECT_EQ(readSignatureLines(m_home, {}), signatures);
    for (const QString &kind : {u"谈话笔录"_s, u"调查笔录"_s}) {
        Transcript v = sampleValues(12);
        v.category = kind;
        const TranscriptPages p = compose(v);
        ASSERT_TRUE(p.ok);
        // Each line on a ruled row of its own, the last on the last row of the last page.
        const QList<BodyLine> &body = p.result.model.pages.last().body;
        ASSERT_GE(body.size(), signatures.size());
        QStringList printed;
        for (qsizetype i = body.size() - signatures.size(); i < body.size(); ++i)
            printed << body[i].text;
        QStringList expected = signatures;
        if (kind == u"调查笔录")
            expected.replaceInStrings(u"谈话"_s, u"调查"_s);
        EXPECT_EQ(printed, expected) << kind.toStdString();
        EXPECT_EQ(body.back().row.bottom(), 854);
        for (const QString &line : expected)
            EXPECT_LE(PageCompose::textWidth(line, sizeNamePoints(p.style.thnr_size)), 605);
    }
}

TEST_F(PageComposeTest, CustomPlacementStartsAtTheGivenPosition)
{
    setStyle(u"笔录规定内容设置"_s, u"gdnr_align"_s, u"自定义"_s);
    setStyle(u"笔录规定内容设置"_s, u"gdnr_left"_s, u"10"_s);
    setStyle(u"笔录规定内容设置"_s, u"gdnr_top"_s, u"120"_s);
    const TranscriptPages p = compose();
    ASSERT_TRUE(p.ok);
    const Page &first = p.result.model.pages.first();
    // The first row's boxes as placed span 120 + 20 to 120 + 20 + 26; the row
    // stands on the line 2 units above their bottom.
    EXPECT_EQ(first.text(u"thsja0_0"_s)->rect.left(), 10);
    ASSERT_TRUE(first.line(u"thsjl_l0"_s));
    EXPECT_EQ(first.line(u"thsjl_l0"_s)->from.y(), 120 + 20 + 24);
    // The body starts on the first ruled line below the block.
    const double blockBottom = first.text(u"thdx_gzdwzwa5_1"_s)->rect.bottom();
    ASSERT_FALSE(first.body.isEmpty());
    EXPECT_GE(first.body.first().row.top(), blockBottom);
    EXPECT_TRUE(ruledLinePositions().contains(int(first.body.first().row.top())));
}

TEST_F(PageComposeTest, BadStyleValuesGiveAClearMessage)
{
    setStyle(u"页面设置"_s, u"pagewidth"_s, u"宽"_s);
    TranscriptPages p = compose();
    EXPECT_FALSE(p.ok);
    // The message names the key together with the value found, so the entry can be located in the
    // style file.
    EXPECT_EQ(p.error, u"打印样式中以下参数应为数字：pagewidth=宽"_s);

    // The width has to be valid again before the next step, or this error would hide the outcome
    // of the particulars entry.
    setStyle(u"页面设置"_s, u"pagewidth"_s, u"605"_s);
    // This entry lacks the {[field]}-width part that regular items have. It costs a warning but
    // not the result: ok stays true.
    ASSERT_TRUE(writeIni(path(u"sys/dysz_gdnr.ini"_s), u"笔录规定内容文字显示设置"_s, u"7"_s, u"S备注"_s));
    p = compose();
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.result.warnings.size(), 1);

    // Without the main style file nothing can be composed, so this is an error and not a warning.
    // It comes last because the steps before it need the file.
    QFile::remove(path(u"sys/dysz.ini"_s));
    p = compose();
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, u"打印参数设置文件不存在，程序退出！"_s);
}

TEST_F(PageComposeTest, PdfCarriesTheTitleAndTheText)
{
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const TranscriptPages p = compose(sampleValues(12));
    ASSERT_TRUE(p.ok);
    const QString pdf = path(u"out.pdf"_s);
    QString error;
    ASSERT_TRUE(writePdf(p.result.model, pdf, &error)) << error.toStdString();
    QProcess proc;
    // The final "-" sends the text to standard output, from where it is read below.
    proc.start(pdftotext, {u"-layout"_s, pdf, u"-"_s});
    ASSERT_TRUE(proc.waitForFinished(60000));
    const QString text = QString::fromUtf8(proc.readAllStandardOutput());
    // Extraction can put spaces between characters that are set apart, so they are removed before
    // searching for whole phrases.
    const QString flat = QString(text).remove(u' ');
    EXPECT_TRUE(flat.contains(u"谈话笔录"_s));
    EXPECT_TRUE(flat.contains(u"某某市纪律检查委员会"_s));
    EXPECT_TRUE(flat.contains(u"问：请你谈一下你的个人基本情况。"_s));
    EXPECT_TRUE(flat.contains(u"以上笔录我已看过，与我所说的相符。"_s));
    // pdftotext ends each page with a form feed, so counting them in the untouched text gives the
    // number of pages.
    EXPECT_EQ(text.count(QChar(u'\f')), p.result.model.pages.size());

    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    // If pdfinfo cannot be started the wait returns false, and the metadata checks are passed over
    // without failing the test.
    if (info.waitForFinished(60000)) {
        const QString meta = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(meta.contains(u"仿宋="_s));
        EXPECT_TRUE(meta.contains(u"A4"_s));
    }
}

// Composition straight from the style files, without the transcript values.
class PageComposeFormTest : public PageComposeTest
{
protected:
    PageCompose::Result composeBlank(int pages, PrintStyle &style)
    {
        EXPECT_TRUE(loadPrintStyle(m_home, u"谈话笔录"_s, style, false));
        PageCompose::Input in;
        in.particulars = readParticulars(m_home, style.suffix);
        in.signatureLines = readSignatureLines(m_home, style.suffix);
        in.programFolder = m_home;
        in.blankForm = true;
        in.blankPages = pages;
        return PageCompose::compose(in, printStyleValues(style));
    }
    void hideParticulars()
    {
        const QStringList items = {u"F时间：{[thsj]}-500"_s,        u"F地点：{[thdd]}-500"_s,
                                   u"F谈话人：{[gthr_xm]}-220"_s,   u"F记录人：{[jlr_xm]}-160"_s,
                                   u"F被谈话人：{[thdx_xm]}-140"_s, u"F单位职务：{[thdx_gzdwzw]}-300"_s};
        for (int i = 0; i < items.size(); ++i)
            ASSERT_TRUE(
                writeIni(path(u"sys/dysz_gdnr.ini"_s), u"笔录规定内容文字显示设置"_s, QString::number(i), items[i]));
    }
};

TEST_F(PageComposeFormTest, BlankFormFillsItsPagesWithBlankRows)
{
    struct Case
    {
        QString signaturePosition;
        int pages;
    };
    const QList<Case> cases = {{u"末页尾部"_s, 1}, {u"末页尾部"_s, 3}, {u"每页尾部"_s, 1}, {u"每页尾部"_s, 3}};
    const QList<int> &ruled = ruledLinePositions();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.signaturePosition.toStdString() + " x" + std::to_string(c.pages));
        setStyle(u"笔录内容设置"_s, u"thnr_qm_wz"_s, c.signaturePosition);
        PrintStyle style;
        const PageCompose::Result r = composeBlank(c.pages, style);
        ASSERT_TRUE(r.ok);
        const auto &pages = r.model.pages;
        ASSERT_EQ(pages.size(), c.pages);
        const int signatureRows = c.signaturePosition == u"每页尾部" ? 4 : 0;
        EXPECT_EQ(r.lines.contentLines, r.firstPageLines - signatureRows + (c.pages - 1) * (22 - signatureRows));
        for (const Page &page : pages) {
            // Every ruled row below the title band is taken, the last ones by the signatures.
            const int rows = page.number == 1 ? r.firstPageLines : 22;
            ASSERT_EQ(page.body.size(), rows);
            EXPECT_EQ(page.ruledFrom, page.number == 1 ? 22 - r.firstPageLines : 1);
            for (int i = 0; i < rows; ++i) {
                EXPECT_EQ(page.body[i].row.top(), ruled[22 - rows + i]);
                EXPECT_FALSE(page.body[i].justify);
                if (i < rows - signatureRows) {
                    EXPECT_EQ(page.body[i].text, u" "_s);
                }
            }
            if (signatureRows > 0) {
                EXPECT_EQ(page.body[rows - 4].text, u"以上笔录我已看过，与我所说的相符。"_s);
                EXPECT_TRUE(page.line(u"footer_line"_s));
            }
            // The numbers stay blank for the pen.
            ASSERT_TRUE(page.text(u"curpage"_s) && page.text(u"tolpage"_s));
            EXPECT_TRUE(page.text(u"curpage"_s)->text.isEmpty());
            EXPECT_TRUE(page.text(u"tolpage"_s)->text.isEmpty());
        }
        EXPECT_EQ(pages[0].text(u"thcs_2"_s)->text, u"  "_s);
        EXPECT_TRUE(pages[0].text(u"thdx_xma4_1"_s)->text.isEmpty());
        EXPECT_EQ(pages[0].text(u"thdx_xma4_1"_s)->align, Align::Left);
    }
}

TEST_F(PageComposeFormTest, WithoutShownParticularsAnEmptyBoxKeepsTheBandOnARuledLine)
{
    hideParticulars();
    const TranscriptPages p = compose();
    ASSERT_TRUE(p.ok);
    const Page &first = p.result.model.pages.first();
    const TextItem *filler = first.text(u"kbgdnr"_s);
    ASSERT_TRUE(filler);
    EXPECT_TRUE(filler->text.isEmpty());
    EXPECT_EQ(filler->rect.top(), first.text(u"thcs_1"_s)->rect.bottom());
    EXPECT_EQ(filler->rect.width(), 605);
    EXPECT_EQ(p.result.particularsRows, 1);
    // The talk count ends a few units below a ruled line: the band snaps up to
    // that line and the box reaches 2 units past the next one.
    const double band = p.result.titleBandHeight;
    const QList<int> &ruled = ruledLinePositions();
    const qsizetype bandLine = ruled.indexOf(int(band));
    ASSERT_GT(bandLine, 0);
    EXPECT_LT(band, filler->rect.top());
    EXPECT_GT(band, filler->rect.top() - 20);
    EXPECT_EQ(filler->rect.bottom(), ruled[bandLine + 1] + 2);
    EXPECT_EQ(first.body.first().row.top(), band);
    EXPECT_EQ(p.result.placed.firstPageRows, p.result.firstPageLines + 1);
}

TEST_F(PageComposeFormTest, RulesFootSignatureAndBackground)
{
    setStyle(u"笔录名称设置"_s, u"blmc_topline"_s, u"2"_s);
    setStyle(u"笔录规定内容设置"_s, u"gdnr_topline"_s, u"1"_s);
    setStyle(u"页脚设置"_s, u"footer_blqmmc"_s, u"审核人："_s);
    setStyle(u"页脚设置"_s, u"footer_blqm_align"_s, u"居左"_s);
    setStyle(u"笔录内容设置"_s, u"thnr_gs"_s, u"带虚线"_s);
    setStyle(u"页面设置"_s, u"leftmargin"_s, u"2.5"_s);
    ASSERT_TRUE(QFile::copy(path(u"sys/newbg0.jpg"_s), path(u"sys/xx.jpg"_s)));
    TranscriptPages p = compose(sampleValues(12));
    ASSERT_TRUE(p.ok);
    const PageModel &m = p.result.model;
    EXPECT_EQ(m.marginsMm.left(), 25);
    EXPECT_EQ(m.ruling, Ruling::Dashed);
    EXPECT_EQ(m.backgroundImage, path(u"sys/xx.jpg"_s));
    EXPECT_FALSE(m.background.isNull());

    // The title rule 8 units under the unit name, the title 16 lower; the
    // particulars rule 3 units under the talk count.
    const Page &first = m.pages.first();
    const LineItem *titleRule = first.line(u"blmc_line"_s);
    ASSERT_TRUE(titleRule);
    EXPECT_EQ(titleRule->from, QPointF(0, 29 + 8));
    EXPECT_EQ(titleRule->to, QPointF(605, 29 + 8));
    EXPECT_EQ(titleRule->width, 2);
    EXPECT_EQ(first.text(u"blmc"_s)->rect.top(), 29 + 16);
    const LineItem *particularsRule = first.line(u"gdnr_line"_s);
    ASSERT_TRUE(particularsRule);
    EXPECT_EQ(particularsRule->from.y(), first.text(u"thcs_1"_s)->rect.bottom() + 3);

    for (const Page &page : m.pages) {
        const TextItem *signature = page.text(u"footer_qm1"_s);
        ASSERT_TRUE(signature);
        EXPECT_EQ(signature->text, u"审核人："_s);
        EXPECT_EQ(signature->rect.top(), 854 + 15);
        EXPECT_EQ(signature->rect.width(), 605);
    }
    EXPECT_EQ(p.result.placed.footSignature.top, 15);
    EXPECT_EQ(p.result.placed.footSignature.left, 0);

    // Under signature rows on every page the foot signature follows them.
    setStyle(u"笔录内容设置"_s, u"thnr_qm_wz"_s, u"每页尾部"_s);
    setStyle(u"笔录内容设置"_s, u"thnr_gs"_s, u"空白"_s);
    p = compose(sampleValues(12));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.result.model.ruling, Ruling::None);
    EXPECT_TRUE(p.result.model.backgroundImage.isEmpty());
    for (const Page &page : p.result.model.pages)
        EXPECT_EQ(page.text(u"footer_qm1"_s)->rect.top(), ruledLinePositions()[18] + 4 * 40 + 20);
    EXPECT_EQ(p.result.placed.footSignature.top, 180);
}

namespace {

// The rows of the wrapped work unit value on the first page: each with the
// value's font, left and width, its text fitting, its own underline one line
// below the one before. all receives the rows' text, lineY the last line.
void expectWrappedRows(const Page &first, const TextItem &value, int rowsAdded, double nominal, QString &all,
                       double &lineY)
{
    for (int k = 0; k <= rowsAdded; ++k) {
        const QString suffix = k == 0 ? QString() : u"_"_s + QString::number(k + 1);
        const TextItem *box = first.text(u"thdx_gzdwzwa5_1"_s + suffix);
        const LineItem *line = first.line(u"thdx_gzdwzwl_l5"_s + suffix);
        ASSERT_TRUE(box && line) << k;
        all += box->text;
        EXPECT_EQ(box->font, value.font);
        EXPECT_EQ(box->rect.left(), value.rect.left());
        EXPECT_EQ(box->rect.width(), value.rect.width());
        EXPECT_LE(PageCompose::textWidth(box->text, box->font.points), box->rect.width());
        EXPECT_EQ(line->from.y(), line->to.y());
        if (k > 0) {
            EXPECT_EQ(line->from.y(), lineY + 40);
        }
        lineY = line->from.y();
        EXPECT_GE(lineY - PageCompose::baselineOf(*box), 0.25 * PageCompose::emOf(nominal));
    }
}

} // namespace

TEST_F(PageComposeTest, ParticularsValuesWrapAtTheirSizeAndShrinkOnlyWhenTheRowsRunOut)
{
    // 单位职务 starts a row of its own: its box reaches the right edge, far
    // wider than the item's nominal 300 units; the value keeps its size there.
    Transcript v = sampleValues();
    v.subject.workUnit = u"某某市发展和改革委员会"_s;
    v.subject.post = u"党组成员、副主任"_s;
    TranscriptPages p = compose(v);
    ASSERT_TRUE(p.ok);
    const double nominal = sizeNamePoints(p.style.gdnr_size);
    const TextItem *value = p.result.model.pages[0].text(u"thdx_gzdwzwa5_1"_s);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text, u"某某市发展和改革委员会 党组成员、副主任"_s);
    EXPECT_DOUBLE_EQ(value->rect.right(), 605);
    EXPECT_EQ(value->font.points, nominal);
    const int rows = p.result.particularsRows;

    // Values too long for their box keep the body size on up to three rows,
    // then shrink (never below 12 pt) and take further rows rather than lose a
    // word. Each row: the same left and width, one line further down, its
    // own underline on its row's line, the label's baseline on the first.
    const QString longUnit = u"某某省某某市某某区发展和改革委员会（区粮食和物资储备局）"_s;
    const QString longerUnit =
        u"某某省某某市某某区发展和改革委员会（区粮食和物资储备局、区价格监测中心、区重点项目建设服务中心）"_s;
    const QString longPost = u"党组成员、副主任、一级调研员（主持全面工作）"_s;
    struct Case
    {
        QString unit, post;
        int rowsAdded;
        bool shrunk;
    };
    const QList<Case> cases = {{longUnit, v.subject.post, 1, false},
                               {longUnit, longPost, 2, false},
                               {longerUnit, longPost, 2, true},
                               {longerUnit.repeated(2), longPost, 3, true},
                               {longerUnit.repeated(4), longPost, 6, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit.size());
        v.subject.workUnit = c.unit;
        v.subject.post = c.post;
        p = compose(v);
        ASSERT_TRUE(p.ok);
        const Page &first = p.result.model.pages[0];
        value = first.text(u"thdx_gzdwzwa5_1"_s);
        ASSERT_TRUE(value);
        EXPECT_EQ(p.result.particularsRows, rows + c.rowsAdded);
        EXPECT_EQ(value->font.points < nominal, c.shrunk);
        EXPECT_GE(value->font.points, 12);
        const TextItem *label = first.text(u"thdx_gzdwzwa5_0"_s);
        EXPECT_DOUBLE_EQ(PageCompose::baselineOf(*value), PageCompose::baselineOf(*label));
        QString all;
        double lineY = 0;
        ASSERT_NO_FATAL_FAILURE(expectWrappedRows(first, *value, c.rowsAdded, nominal, all, lineY));
        EXPECT_FALSE(first.text(u"thdx_gzdwzwa5_1_"_s + QString::number(c.rowsAdded + 2)));
        EXPECT_EQ(all, c.unit + u' ' + c.post);
        // The last row's line is the ruled line the body starts on.
        EXPECT_TRUE(ruledLinePositions().contains(int(lineY)));
        ASSERT_FALSE(first.body.isEmpty());
        EXPECT_EQ(first.body.first().row.top(), lineY);
    }

    // A value no size holds takes eight rows at most and keeps all its text.
    v.subject.workUnit = QString(3000, QChar(0x5355));
    v.subject.post.clear();
    p = compose(v);
    ASSERT_TRUE(p.ok);
    const Page &crowded = p.result.model.pages[0];
    QString all;
    int boxes = 0;
    for (int k = 1; k <= 9; ++k) {
        const TextItem *box = crowded.text(u"thdx_gzdwzwa5_1"_s + (k == 1 ? QString() : u"_"_s + QString::number(k)));
        if (!box)
            break;
        all += box->text;
        ++boxes;
    }
    EXPECT_GE(boxes, 4);
    EXPECT_LE(boxes, 8);
    EXPECT_EQ(all, v.subject.workUnit);
    EXPECT_EQ(p.result.particularsRows, rows + boxes - 1);
}

// The particulars' line under a value lies below the lowest stroke of the
// official face (李、赵、某 and the Latin descenders), at the size printed.
TEST_F(PageComposeTest, ValueUnderlinesLieBelowTheDescenders)
{
    loadBundledFonts(QApplication::applicationDirPath());
    const QStringList files = bundledFontFiles(u"FandolFang"_s);
    if (files.isEmpty())
        GTEST_SKIP() << "the Fandol typefaces are not in the fonts folder";
    Transcript v = sampleValues();
    v.subject.name = u"李赵某gjpqy"_s;
    const TranscriptPages p = compose(v);
    ASSERT_TRUE(p.ok);
    const Page &first = p.result.model.pages[0];
    const TextItem *value = first.text(u"thdx_xma4_1"_s);
    const LineItem *line = first.line(u"thdx_xml_l4"_s);
    ASSERT_TRUE(value && line);
    const QRawFont face(files.first(), PageCompose::emOf(value->font.points));
    ASSERT_TRUE(face.isValid());
    double lowest = 0;
    for (quint32 glyph : face.glyphIndexesForString(value->text))
        lowest = std::max(lowest, face.pathForGlyph(glyph).boundingRect().bottom());
    EXPECT_GT(lowest, 0.1 * PageCompose::emOf(value->font.points)); // the face does reach below the baseline
    EXPECT_GE(line->from.y() - PageCompose::baselineOf(*value), lowest + 1);
}

// "第 2 页 共 2 页": the words, the numbers and the gaps between them even,
// each number's underline under the number alone.
TEST_F(PageComposeTest, PageNumbersAreEvenlySpacedAndUnderlinedUnderTheNumbers)
{
    const TranscriptPages p = compose(sampleValues(12));
    ASSERT_TRUE(p.ok);
    ASSERT_GE(p.result.model.pages.size(), 2);
    ASSERT_LE(p.result.model.pages.size(), 9); // one digit each
    const Page &page = p.result.model.pages[1];
    // Where the visible glyphs of each box run (blanks take no ink).
    struct Run
    {
        double left, right;
    };
    QList<Run> runs;
    for (const QString &name :
         {u"footer_ym_1"_s, u"curpage"_s, u"footer_ym_2_"_s, u"footer_ym_3"_s, u"tolpage"_s, u"footer_ym_4"_s}) {
        const TextItem *box = page.text(name);
        ASSERT_TRUE(box) << name.toStdString();
        const QString ink = box->text.trimmed();
        const double leading = PageCompose::textWidth(box->text.left(box->text.indexOf(ink)), box->font.points);
        const double w = PageCompose::textWidth(ink, box->font.points);
        const double left =
            box->align == Align::Center ? box->rect.center().x() - w / 2 : box->rect.left() + 1 + leading;
        EXPECT_LE(left + w, box->rect.right()) << name.toStdString();
        runs.append({left, left + w});
    }
    QList<double> gaps;
    for (qsizetype i = 1; i < runs.size(); ++i)
        gaps << runs[i].left - runs[i - 1].right;
    for (double gap : gaps) {
        EXPECT_GE(gap, 0.4 * PageCompose::emOf(page.text(u"curpage"_s)->font.points));
        EXPECT_NEAR(gap, gaps.first(), 1.5);
    }
    const LineItem *under = page.line(u"footer_ym_l"_s);
    ASSERT_TRUE(under);
    EXPECT_GE(under->from.x(), runs[0].right); // not under 第
    EXPECT_LE(under->to.x(), runs[2].left);
}

// The page numbers stand at one place on every page. Where the place comes
// from the style (a custom place, or under the signature rows of every page)
// it is the rounded one the window shows and saves; 第n页 alone in 四号 is
// 83.5 units wide, so the flush-right place 521.5 rounds to 522.
TEST_F(PageComposeTest, PageNumbersStandAtOnePlaceOnEveryPage)
{
    struct Case
    {
        QString signatures, where, left, top;
        double x, topInFoot;
    };
    const QList<Case> cases = {
        {u"每页尾部"_s, u"右下角"_s, u"0"_s, u"0"_s, 522, 4 * 40 + 20},
        {u"每页尾部"_s, u"右下角"_s, u"400"_s, u"0"_s, 400, 4 * 40 + 20},
        {u"末页尾部"_s, u"自定义"_s, u"0"_s, u"0"_s, 522, 15},
        {u"末页尾部"_s, u"自定义"_s, u"300"_s, u"30"_s, 300, 30},
        {u"末页尾部"_s, u"右下角"_s, u"0"_s, u"0"_s, 521.5, 15}, // flush right, placed by nobody
    };
    setStyle(u"页脚设置"_s, u"footer_ym_gs"_s, u"1"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.signatures + u' ' + c.where + u' ' + c.left).toStdString());
        setStyle(u"笔录内容设置"_s, u"thnr_qm_wz"_s, c.signatures);
        setStyle(u"页脚设置"_s, u"footer_ym_wz"_s, c.where);
        setStyle(u"页脚设置"_s, u"footer_ym_left"_s, c.left);
        setStyle(u"页脚设置"_s, u"footer_ym_top"_s, c.top);
        const TranscriptPages p = compose(sampleValues(12));
        ASSERT_TRUE(p.ok);
        ASSERT_GE(p.result.model.pages.size(), 2);
        // The foot starts at the ruled line above the four signature rows, or under the last row.
        const double footTop = c.signatures == u"每页尾部" ? ruledLinePositions()[22 - 4] : 854;
        for (const Page &page : p.result.model.pages) {
            SCOPED_TRACE(page.number);
            const TextItem *word = page.text(u"footer_ym_1"_s);
            const TextItem *number = page.text(u"curpage"_s);
            const LineItem *under = page.line(u"footer_ym_l"_s);
            ASSERT_TRUE(word && number && under);
            EXPECT_EQ(word->rect.topLeft(), QPointF(c.x, footTop + c.topInFoot));
            EXPECT_EQ(number->rect.left(), word->rect.right());
            EXPECT_EQ(under->from.x(), number->rect.left());
        }
        EXPECT_EQ(p.result.placed.pageNumbers.left, std::lround(c.x));
        EXPECT_EQ(p.result.placed.pageNumbers.top, int(c.topInFoot));
    }
}

// The rules of a page (above the title, above the particulars, under the
// first page's header, under the signature rows) start at one x: the left of
// the particulars block as placed, which the window shows and saves.
TEST_F(PageComposeTest, EveryRuleOfAPageStartsAtOneX)
{
    struct Case
    {
        QString align, left;
        int x;
    };
    const QList<Case> cases = {
        {u"自动编排"_s, u"30"_s, 0}, // an automatic block starts at the left edge
        {u"自定义"_s, u"10"_s, 10},
        {u"自定义"_s, u"10.4"_s, 10},
    };
    setStyle(u"笔录名称设置"_s, u"blmc_topline"_s, u"2"_s);
    setStyle(u"笔录规定内容设置"_s, u"gdnr_topline"_s, u"1"_s);
    setStyle(u"页眉设置"_s, u"header"_s, u"续页"_s);
    setStyle(u"页眉设置"_s, u"header_syxs"_s, u"1"_s);
    setStyle(u"笔录内容设置"_s, u"thnr_qm_wz"_s, u"每页尾部"_s);
    const QStringList rules = {u"blmc_line"_s, u"gdnr_line"_s, u"title_header1_line"_s, u"footer_line"_s};
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.align + u' ' + c.left).toStdString());
        setStyle(u"笔录规定内容设置"_s, u"gdnr_align"_s, c.align);
        setStyle(u"笔录规定内容设置"_s, u"gdnr_left"_s, c.left);
        setStyle(u"笔录规定内容设置"_s, u"gdnr_top"_s, u"120"_s);
        const TranscriptPages p = compose(sampleValues(12));
        ASSERT_TRUE(p.ok);
        ASSERT_GE(p.result.model.pages.size(), 2);
        EXPECT_EQ(p.result.placed.particulars.left, c.x);
        for (const Page &page : p.result.model.pages) {
            int found = 0;
            for (const LineItem &line : page.lines) {
                if (!rules.contains(line.name))
                    continue;
                ++found;
                EXPECT_EQ(line.from.x(), c.x) << line.name.toStdString() << " on page " << page.number;
                EXPECT_EQ(line.to.x(), c.x + 605) << line.name.toStdString() << " on page " << page.number;
            }
            EXPECT_EQ(found, page.number == 1 ? 4 : 1) << "page " << page.number;
        }
    }
}
