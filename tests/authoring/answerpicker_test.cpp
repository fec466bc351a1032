#include "authoring/ui/answerpicker.h"
#include "findchild.h"
#include "qtprinters.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Below the paragraph while the editor (or else the screen) has room, then
// beside the caret's line, and above only where nothing else is left: never
// over the paragraph it answers.
TEST(AnswerPicker, PlacedBelowOrBesideTheCaretNeverOverItsParagraph)
{
    const QRect client(100, 100, 1000, 600); // right edge 1099, bottom 699
    const QRect screen(0, 0, 1366, 768);
    const struct
    {
        const char *what;
        QRect caret, paragraph, previous;
        QPoint expected;
    } cases[] = {
        {"below", {200, 300, 2, 20}, {180, 300, 22, 20}, {180, 280, 300, 20}, {200, 325}},
        {"below, moved left", {900, 300, 2, 20}, {880, 300, 22, 20}, {}, {1100 - 452, 325}},
        {"below the editor's bottom, on the screen", {200, 600, 2, 20}, {180, 600, 22, 20}, {}, {200, 625}},
        {"below a wrapped paragraph", {300, 240, 2, 20}, {100, 200, 1000, 60}, {}, {300, 265}},
        {"beside, at the screen's bottom", {200, 680, 2, 40}, {180, 680, 22, 40}, {180, 640, 300, 40}, {207, 680}},
        {"beside, raised to the screen", {200, 700, 2, 40}, {180, 700, 22, 40}, {180, 660, 300, 40}, {485, 683}},
        {"beside, on the left", {1300, 700, 2, 40}, {1000, 700, 302, 40}, {}, {1000 - 5 - 452, 683}},
        {"above the paragraph", {600, 700, 2, 40}, {100, 660, 1000, 80}, {}, {600, 660 - 5 - 85}},
        {"above the question too", {600, 700, 2, 40}, {100, 660, 1000, 80}, {100, 600, 1000, 60}, {600, 510}},
    };
    for (const auto &c : cases) {
        const QPoint at = AnswerPicker::placement({c.caret, c.paragraph, c.previous, client, screen});
        EXPECT_EQ(at, c.expected) << c.what;
        const QRect picker(at, QSize(AnswerPicker::kWidth, AnswerPicker::kHeight));
        EXPECT_FALSE(picker.intersects(c.paragraph)) << c.what;
        EXPECT_FALSE(picker.intersects(c.previous)) << c.what;
        EXPECT_TRUE(screen.contains(picker)) << c.what;
    }
}

TEST(AnswerPicker, DoubleClickInsertsAtCaretAndCloses)
{
    QPlainTextEdit body;
    body.setPlainText(QStringLiteral("问：姓名？\n答："));
    body.moveCursor(QTextCursor::End);
    body.show();
    QPointer<AnswerPicker> picker = new AnswerPicker(&body, {QStringLiteral("我叫张三。"), QStringLiteral("不知道。")});
    picker->showAtCaret(QRect(0, 0, 2000, 2000));
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(picker->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(child<QToolButton>(picker, QStringLiteral("btnClose"))->toolTip(), QStringLiteral("关闭"));

    QListWidget *list = picker->list();
    const QRect item = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(body.toPlainText(), QStringLiteral("问：姓名？\n答：我叫张三。"));
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picker.isNull());
}

TEST(AnswerPicker, CloseButtonClosesWithoutInserting)
{
    QPlainTextEdit body;
    QPointer<AnswerPicker> picker = new AnswerPicker(&body, {QStringLiteral("是。")});
    picker->show();
    QTest::mouseClick(child<QToolButton>(picker, QStringLiteral("btnClose")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picker.isNull());
    EXPECT_TRUE(body.toPlainText().isEmpty());
}

} // namespace
