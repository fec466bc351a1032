/*
 * Checks the plain text built for viewing a transcript, and the single fixed line that takes its
 * place when the body is enciphered.
 */
#include "authoring/contentcipher.h"
#include "authoring/contentview.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

namespace {

Transcript sample()
{
    Transcript r;
    r.title = QStringLiteral("关于与张三核实情况的笔录");
    r.talkType = QStringLiteral("一般谈话");
    r.subject.name = QStringLiteral("张三");
    r.subject.sex = QStringLiteral("男");
    r.subject.nativePlace = QStringLiteral("北京");
    r.subject.birthDate = QDate(1975, 3, 9);
    // Stored lines end in CR LF; the expected text has bare LF, keeps the two leading spaces and
    // loses the final line break.
    r.setStoredBody(QStringLiteral("  问：你好。\r\n  答：你好。\r\n"));
    return r;
}

TEST(ContentView, SummaryAndBody)
{
    EXPECT_EQ(contentViewText(sample()),
              QStringLiteral("关于与张三核实情况的笔录\n\n张三:一般谈话\n\n张三，男，1975年03月09日出生，籍贯北京\n\n"
                             "  问：你好。\n  答：你好。"));
    Transcript locked = sample();
    locked.enciphered = true;
    EXPECT_EQ(contentViewText(locked), lockedViewerLine());
}

} // namespace
