// The mark of a printed kept version in the foot of every page.
#include "longtranscript.h"
#include "printing/transcriptprint.h"
#include "printing/versionmark.h"
#include "testhome.h"

using namespace Qt::StringLiterals;

namespace {

class VersionMarkTest : public TestHome
{
};

} // namespace

TEST_F(VersionMarkTest, EveryPageCarriesTheMarkUnderItsFootInsideThePaper)
{
    // The long talk has to run to at least three pages, so that the checks below meet a first
    // page, a last page and one between them.
    TranscriptPages pages = composeTranscript(m_home, longTalk());
    ASSERT_TRUE(pages.ok) << pages.error.toStdString();
    ASSERT_GT(pages.result.model.pages.size(), 2);
    // This copy is the state to compare with, as addToPages changes the model in place.
    const auto before = pages.result.model.pages;
    // An empty mark must leave the model alone: same pages, same number of texts on the first.
    VersionMark::addToPages(pages.result.model, QString());
    EXPECT_EQ(pages.result.model.pages.size(), before.size());
    EXPECT_EQ(pages.result.model.pages.first().texts.size(), before.first().texts.size());

    const QString mark = VersionMark::text(2, QDateTime(QDate(2026, 12, 10), QTime(14, 5)));
    EXPECT_EQ(mark, u"历史版本 第2版 2026-12-10 14:05"_s);
    VersionMark::addToPages(pages.result.model, mark);
    const Printing::PageModel &model = pages.result.model;
    // The printable area in report units (96 per inch).
    const double printableHeight =
        (model.paperMm.height() - model.marginsMm.top() - model.marginsMm.bottom()) * 96 / 25.4;
    for (const Printing::Page &page : model.pages) {
        SCOPED_TRACE(page.number);
        const Printing::TextItem *m = page.text(u"version_mark"_s);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->text, mark);
        EXPECT_LE(m->rect.bottom(), printableHeight);
        ASSERT_NE(page.text(u"curpage"_s), nullptr);
        // Tops grow downwards, so a top at or below the bottom of curpage means the mark stands
        // under it.
        EXPECT_GE(m->rect.top(), page.text(u"curpage"_s)->rect.bottom());
        for (const Printing::TextItem &t : page.texts) {
            // The mark is told apart by its address, since it would otherwise intersect itself.
            if (&t != m) {
                EXPECT_FALSE(t.rect.intersects(m->rect)) << t.name.toStdString();
            }
        }
        for (const Printing::BodyLine &l : page.body)
            EXPECT_FALSE(l.row.intersects(m->rect));
    }
}
