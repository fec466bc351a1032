#include "authoring/contentcipher.h"
#include "authoring/contentview.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

namespace {

TranscriptRecord sample()
{
    TranscriptRecord r;
    r.text[QStringLiteral("ajmc")] = QStringLiteral("关于与张三核实情况的笔录");
    r.text[QStringLiteral("thlx")] = QStringLiteral("一般谈话");
    r.text[QStringLiteral("thdx_xm")] = QStringLiteral("张三");
    r.text[QStringLiteral("thdx_xb")] = QStringLiteral("男");
    r.text[QStringLiteral("thdx_jg")] = QStringLiteral("北京");
    r.birthDate = QDate(1975, 3, 9);
    r.body = QStringLiteral("  问：你好。\r\n  答：你好。\r\n");
    return r;
}

TEST(ContentView, SummaryAndBody)
{
    EXPECT_EQ(contentViewText(sample()),
              QStringLiteral("关于与张三核实情况的笔录\n\n张三:一般谈话\n\n张三，男，1975年03月09日出生，籍贯北京\n\n"
                             "  问：你好。\n  答：你好。"));
    TranscriptRecord locked = sample();
    locked.contentEncrypted = 1;
    EXPECT_EQ(contentViewText(locked), lockedViewerLine());
}

} // namespace
