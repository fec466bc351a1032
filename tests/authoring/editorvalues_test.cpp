/*
 * Checks that header columns held by name in a TranscriptRecord reach the fields of
 * TranscriptValues with outer blanks trimmed, that an unset date stays invalid, and that
 * reportVariables() spells a date out as 1949年12月31日. Names may differ on the way: thdx_sfzm feeds
 * thdx_sfzh.
 */
#include "authoring/editorvalues.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorValues, HeaderColumnsBecomeReportValues)
{
    TranscriptRecord h;
    h.text[QStringLiteral("thr_dwzw")] = QStringLiteral(" 某某市纪委 ");
    h.text[QStringLiteral("thdx_sfzm")] = QStringLiteral("11010519491231002X");
    h.text[QStringLiteral("jlr")] = QStringLiteral("王五");
    h.birthDate = QDate(1949, 12, 31);
    h.partyDate = QDate(1970, 7, 1);
    const TranscriptValues v = transcriptValuesOf(h, QStringLiteral("问：a"));
    EXPECT_EQ(v.thr_dw, QStringLiteral("某某市纪委"));
    EXPECT_EQ(v.thdx_sfzh, QStringLiteral("11010519491231002X"));
    EXPECT_EQ(v.jlr_xm, QStringLiteral("王五"));
    EXPECT_EQ(v.thdx_rdsj, QDate(1970, 7, 1));
    EXPECT_FALSE(v.thdx_gzsj.isValid());
    EXPECT_EQ(reportVariables(v).value(QStringLiteral("thdx_csrq")), QStringLiteral("1949年12月31日"));
}

} // namespace
