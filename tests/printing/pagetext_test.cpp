// The text of a composed page and the text read back from its PDF, page by
// page: from the program's own PDF writer and from the printer's PDF output.
#include "printing/checkcode.h"
#include "printing/pagepainter.h"
#include "printing/pagetext.h"
#include "printing/pdftext.h"
#include "printing/transcriptprint.h"
#include "printing/ui/previewexport.h"
#include "printing/ui/printpreviewdialog.h"
#include "printing/versionmark.h"
#include "testhome.h"

#include <QPrinter>

using namespace Qt::StringLiterals;
using namespace Printing;

namespace {

// Particulars with values that wrap onto further rows, a body over several
// pages with Latin runs, digits, a character outside the BMP and full-width
// blanks, the foot signature and the page numbers.
Transcript recordWithEverything()
{
    Transcript v;
    v.category = u"谈话笔录"_s;
    v.count = u"2"_s;
    v.start = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
    v.end = QDateTime(QDate(2026, 12, 14), QTime(11, 5));
    v.place = u"某某市纪委谈话室"_s;
    v.interviewer.name = u"李四"_s;
    v.recorder.name = u"赵六"_s;
    v.subject.name = u"吉𠮷"_s;
    v.subject.workUnit = u"某某省某某市某某区发展和改革委员会（区粮食和物资储备局、区价格监测中心）"_s;
    v.subject.post = u"党组成员、副主任、一级调研员（主持全面工作）"_s;
    for (int i = 1; i <= 24; ++i)
        v.paragraphs << u"问：第%1个问题，请说明型号TL-WN725N和邮箱ZHANG@EXAMPLE.COM的情况。"_s.arg(i)
                     << u"答：我叫吉𠮷，2019年3月买了USB设备，　用了很久，后来交给了单位的同事 Wang Wu 保管。"_s;
    return v;
}

// As the print command prints once the print dialog chose printing to a PDF file.
void printThroughPrinter(Session &session, const TranscriptPages &pages, const QString &file)
{
    const PreviewSource source;
    PreviewExport output(session, source, pages);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    ASSERT_TRUE(output.printTo(printer, 1, int(pages.result.model.pages.size())));
}

class PageTextTest : public TestHome
{
};

} // namespace

TEST(PageTextRuleTest, RowsByHeightThenLeftToRight)
{
    using PageText::Glyph;
    // Two rows given out of order; a glyph 4 units lower than its neighbour
    // (under half of the 16-unit em) stays in the row; blanks are dropped.
    const QList<Glyph> glyphs = {{U'乙', 40, 104, 16}, {U'丙', 0, 200, 16},    {U'甲', 20, 100, 16},
                                 {U' ', 30, 100, 16},  {U'𠮷', 60, 100, 16},   {U'丁', 16, 200, 16},
                                 {U'\t', 5, 300, 16},  {U'\u3000', 9, 400, 16}};
    EXPECT_EQ(PageText::textOfGlyphs(glyphs), u"甲乙𠮷\n丙丁\n"_s);
    EXPECT_EQ(PageText::textOfGlyphs({{U'甲', 0, 100, 16}, {U'乙', 0, 109, 16}}), u"甲\n乙\n"_s);
    EXPECT_EQ(PageText::textOfGlyphs({}), QString());
}

TEST(PageTextRuleTest, CheckCodeCaptionIsTakenOutWithItsCode)
{
    const QString code = u"ABCD2345EFGH"_s;
    EXPECT_EQ(PageText::checkCodeCaption(code), u"校验码 ABCD-2345-EFGH"_s);
    struct Case
    {
        QString text, without, code;
    };
    const QList<Case> cases = {
        {u"正文\n校验码ABCD-2345-EFGH\n"_s, u"正文\n"_s, code},
        {u"正文\n第1页校验码：ABCD-2345-EFGH\n"_s, u"正文\n第1页\n"_s, code},
        // A caption typed into the body is not the page's: the last one is.
        {u"校验码ABCD-2345-EFGH\n校验码WXYZ-2345-EFGH\n"_s, u"校验码ABCD-2345-EFGH\n"_s, u"WXYZ2345EFGH"_s},
        // Not a code: 0, O, 1 and I are not in its alphabet.
        {u"校验码ABC0-2345-EFGH\n"_s, u"校验码ABC0-2345-EFGH\n"_s, QString()},
        {u"正文\n"_s, u"正文\n"_s, QString()},
    };
    for (const Case &c : cases) {
        QString found = u"?"_s;
        EXPECT_EQ(PageText::withoutCheckCode(c.text, &found), c.without) << c.text.toStdString();
        EXPECT_EQ(found, c.code) << c.text.toStdString();
    }
}

TEST_F(PageTextTest, PdfPagesReadBackAsTheRuleGivesThem)
{
    TranscriptPages composed = composeTranscript(m_home, recordWithEverything());
    ASSERT_TRUE(composed.ok) << composed.error.toStdString();
    PageModel &model = composed.result.model;
    ASSERT_GE(model.pages.size(), 3);
    VersionMark::addToPages(model, VersionMark::text(2, QDateTime(QDate(2026, 12, 15), QTime(8, 5))));
    // A check-code box in every foot, the code covering the page without it.
    const QByteArray secret(32, 'k');
    QStringList expected;
    for (Page &page : model.pages) {
        const QString text = PageText::pageText(page);
        expected << text;
        const QString code = CheckCode::code(secret, u"T-1"_s, 2, page.number, text);
        const QRectF mark = page.text(u"version_mark"_s)->rect;
        page.texts.append({PageText::checkCodeItemName(), mark.translated(0, mark.height()),
                           PageText::checkCodeCaption(code), FontSpec{u"宋体"_s, 10.5, false}, Align::Left, true});
        EXPECT_EQ(PageText::pageText(page), text) << "the code's box is no part of the text";
    }
    // What the text holds, so that an empty or garbled rule cannot pass.
    const QString first = CheckCode::coveredText(expected.first());
    for (const QString &part : {u"某某市纪委谈话室"_s, u"吉𠮷"_s, u"一级调研员（主持全面工作）"_s,
                                u"TL-WN725N和邮箱ZHANG@EXAMPLE.COM"_s, u"历史版本第2版2026-12-1508:05"_s})
        EXPECT_TRUE(first.contains(part)) << part.toStdString() << "\n" << expected.first().toStdString();
    EXPECT_TRUE(CheckCode::coveredText(expected[1]).contains(u"同事WangWu保管"_s)) << expected[1].toStdString();

    const QString own = path(u"own.pdf"_s), printed = path(u"printer.pdf"_s);
    QString error;
    ASSERT_TRUE(writePdf(model, own, &error)) << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(printThroughPrinter(*m_session, composed, printed));
    for (const QString &file : {own, printed}) {
        SCOPED_TRACE(file.toStdString());
        QList<PdfText::PdfPage> pages;
        ASSERT_TRUE(PdfText::readPages(file, &pages, &error)) << error.toStdString();
        ASSERT_EQ(pages.size(), model.pages.size());
        for (qsizetype i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(pages[i].number, i + 1);
            EXPECT_EQ(pages[i].text, expected[i]);
            EXPECT_EQ(pages[i].code, CheckCode::code(secret, u"T-1"_s, 2, int(i + 1), expected[i]));
        }
    }
}
