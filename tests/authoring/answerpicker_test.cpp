#include "authoring/ui/answerpicker.h"
#include "qtprinters.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(AnswerPicker, PlacedBelowTheCaretAndKeptInsideTheEditor)
{
    const QRect client(100, 100, 1000, 600); // right edge 1099, bottom 699
    EXPECT_EQ(AnswerPicker::placement(QRect(200, 300, 2, 20), client), QPoint(200, 325));
    // Too far right: moved left to end at the client's right edge.
    EXPECT_EQ(AnswerPicker::placement(QRect(900, 300, 2, 20), client), QPoint(1100 - 452, 325));
    // Too low (bottom less 25): moved above the caret.
    EXPECT_EQ(AnswerPicker::placement(QRect(200, 600, 2, 20), client), QPoint(200, 600 - 5 - 85));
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
    EXPECT_EQ(picker->findChild<QToolButton *>(QStringLiteral("btnClose"))->toolTip(), QStringLiteral("关闭"));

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
    QTest::mouseClick(picker->findChild<QToolButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picker.isNull());
    EXPECT_TRUE(body.toPlainText().isEmpty());
}

} // namespace
