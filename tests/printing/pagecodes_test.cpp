// The check-code line in the foot of every page.
#include "longtranscript.h"
#include "printing/checkcode.h"
#include "printing/pagecodes.h"
#include "printing/pagetext.h"
#include "printing/transcriptprint.h"
#include "printing/versionmark.h"
#include "testhome.h"

using namespace Qt::StringLiterals;

namespace {

// Composes a long talk into pages, puts a check code in the foot of each and compares the result
// with codes and page text worked out separately. One test calls addToPages with a fixed key, so
// every code can be recomputed; the other goes through stamp, which decides from the switch, row
// id and version whether to code at all. Both calls change the composed model in place, so the
// second test composes afresh for every case.
class PageCodesTest : public TestHome
{
protected:
    // A stored talk: its row and number give its pages codes.
    static Transcript longTranscript()
    {
        Transcript v = longTalk();
        v.rowId = u"7"_s;
        v.number = u"11010120260309001"_s;
        return v;
    }
};

} // namespace

TEST_F(PageCodesTest, TheCodeFitsInTheFootBesideTheVersionMarkAndCoversThePageWithoutItself)
{
    TranscriptPages pages = composeTranscript(m_home, longTranscript());
    ASSERT_TRUE(pages.ok) << pages.error.toStdString();
    // A reference, so the version marks and codes added below land in the composed result itself.
    Printing::PageModel &model = pages.result.model;
    ASSERT_GT(model.pages.size(), 2);
    VersionMark::addToPages(model, VersionMark::text(12, QDateTime(QDate(2026, 12, 10), QTime(14, 5))));
    // Copied after the version mark is added and before the codes are, because the codes must
    // cover the mark but not their own caption.
    const auto before = model.pages;
    const QByteArray secret(32, 'k');
    const QList<PageCodes::PageCode> codes = PageCodes::addToPages(model, secret, u"11010120260309001"_s, 12);
    ASSERT_EQ(codes.size(), model.pages.size());

    // Millimetres become page units at 96 to the inch: 254 mm would give 960.
    const double printableHeight =
        (model.paperMm.height() - model.marginsMm.top() - model.marginsMm.bottom()) * 96 / 25.4;
    QSet<QString> distinct;
    for (qsizetype i = 0; i < model.pages.size(); ++i) {
        const Printing::Page &page = model.pages[i];
        SCOPED_TRACE(page.number);
        const Printing::TextItem *code = page.text(PageText::checkCodeItemName());
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->text, PageText::checkCodeCaption(codes[i].code));
        EXPECT_TRUE(code->text.startsWith(u"校验码 "_s));
        // Page numbers in the code count from 1, so index 0 is recomputed with page 1.
        EXPECT_EQ(codes[i].code, CheckCode::code(secret, u"11010120260309001"_s, 12, int(i + 1), codes[i].text));
        distinct.insert(codes[i].code);
        // Inside the paper, clear of everything else on the page, in the row of the version mark.
        EXPECT_LE(code->rect.bottom(), printableHeight);
        EXPECT_LE(code->rect.right(), model.pageWidth + 0.01);
        // Three double-width and 15 single-width characters make 21 half-ems; at 10.5 pt an em is
        // 14 units, so the box needs at least 147.
        EXPECT_GE(code->rect.width(), (3 * 2 + 15) * 10.5 * 96 / 72 / 2); // 3 Chinese + 15 single-byte
        const Printing::TextItem *mark = page.text(u"version_mark"_s);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->rect.top(), code->rect.top());
        EXPECT_GE(mark->rect.width(), PageCompose::textWidth(mark->text, 10.5));
        for (const Printing::TextItem &t : page.texts) {
            // The code's own box is skipped, as it would intersect itself.
            if (&t != code) {
                EXPECT_FALSE(t.rect.intersects(code->rect)) << t.name.toStdString();
            }
        }
        for (const Printing::BodyLine &l : page.body)
            EXPECT_FALSE(l.row.intersects(code->rect));
        // The code covers what the page showed before it was added.
        for (const Printing::TextItem &t : before[i].texts)
            EXPECT_TRUE(CheckCode::coveredText(codes[i].text).contains(CheckCode::coveredText(t.text)))
                << t.text.toStdString();
        EXPECT_EQ(codes[i].text, PageText::pageText(before[i]));
        EXPECT_FALSE(codes[i].text.contains(u"校验码"_s));
    }
    // A repeated code would shrink the set, so equal sizes mean that no two pages share one.
    EXPECT_EQ(distinct.size(), codes.size());
}

TEST_F(PageCodesTest, OnlyAStoredVersionWithTheSwitchOnIsCoded)
{
    struct Case
    {
        const char *what;
        bool on;
        QString id;
        int version;
        bool coded;
    };
    // Each uncoded case differs from the first in what should stop the coding: the switch, an
    // empty row id, or version 0.
    const Case cases[] = {
        {"on, stored version", true, u"7"_s, 3, true},
        {"switch off", false, u"7"_s, 3, false},
        {"never stored", true, QString(), 1, false},
        {"no version", true, u"7"_s, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TranscriptPages pages = composeTranscript(m_home, longTranscript());
        ASSERT_TRUE(pages.ok);
        const PageCodes::CodedPages coded =
            PageCodes::stamp(pages.result.model, c.on, m_home, c.id, u"A1"_s, c.version);
        // Leaving pages uncoded is a normal outcome, so the error stays empty in all four cases.
        EXPECT_TRUE(coded.error.isEmpty());
        EXPECT_EQ(coded.pages.size(), c.coded ? pages.result.model.pages.size() : 0);
        // The returned list alone could disagree with the model, so the first page is also checked
        // for the item.
        EXPECT_EQ(pages.result.model.pages.first().text(PageText::checkCodeItemName()) != nullptr, c.coded);
    }
}
