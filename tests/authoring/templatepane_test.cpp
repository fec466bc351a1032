#include "editorfixture.h"

#include "authoring/ui/answerpicker.h"
#include "authoring/ui/templatepane.h"
#include "core/gbkcodec.h"
#include "core/ui/filedialogs.h"

#include <QFile>
#include <QListWidget>
#include <QScreen>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

class TemplatePaneTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The default talk type's template.
        ASSERT_TRUE(Gbk::writeTextFile(
            path(QStringLiteral("提问模板/一般谈话.txt")),
            QStringLiteral("问：我们是#DWQC的工作人员，你是否明白？\r\n答：明白。\r\n答：不明白。\r\n"
                           "请如实回答。\r\n问：你还有什么要说的？\r\n")));
    }
    TemplatePane *pane() const { return box<TemplatePane>("pnlTemplates"); }
    void doubleClick(QListWidget *list, int row)
    {
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
};

TEST_F(TemplatePaneTest, DoubleClickedQuestionIsFilledInAndAnswersAreProposed)
{
    m_session->unit.name = QStringLiteral("某某市纪律检查委员会");
    openEditor();
    ASSERT_NE(pane(), nullptr);
    QListWidget *questions = pane()->questions();
    ASSERT_EQ(questions->count(), 3);
    EXPECT_EQ(questions->item(1)->text(), QStringLiteral("请如实回答。"));

    doubleClick(questions, 0);
    EXPECT_EQ(body()->toPlainText(), QStringLiteral("问：我们是某某市纪律检查委员会的工作人员，你是否明白？\n答："));
    ASSERT_NE(pane()->picker(), nullptr);
    QListWidget *proposals = pane()->picker()->list();
    ASSERT_EQ(proposals->count(), 2);
    doubleClick(proposals, 0);
    EXPECT_EQ(body()->toPlainText(),
              QStringLiteral("问：我们是某某市纪律检查委员会的工作人员，你是否明白？\n答：明白。"));

    // A line without "问" gets no answer prefix; a question without proposals
    // takes its default answer from its words and no picker opens.
    doubleClick(questions, 1);
    EXPECT_TRUE(body()->toPlainText().endsWith(QStringLiteral("答：明白。\n请如实回答。\n")));
    doubleClick(questions, 2);
    EXPECT_EQ(pane()->picker(), nullptr);
    EXPECT_EQ(pane()->defaultAnswer(), QStringLiteral("没有。"));
}

// At the foot of a full body the picker goes beside the new answer, not over
// the question it answers.
TEST_F(TemplatePaneTest, PickerLeavesTheQuestionAndItsAnswerInSight)
{
    openEditor();
    const QRect screen = m_window->screen()->availableGeometry();
    // The editor over the upper part of the screen, and over all of it.
    for (const int height : {screen.height() * 2 / 3, screen.height()}) {
        m_window->setGeometry(QRect(screen.topLeft(), QSize(screen.width(), height)));
        QTest::qWait(0);
        QString lines;
        for (int i = 0; i < 60; ++i)
            lines += QStringLiteral("问：第%1问？\n答：第%1答。\n").arg(i);
        body()->setBodyText(lines + QStringLiteral("问：最后一问？"));
        body()->moveCursor(QTextCursor::End);
        body()->ensureCursorVisible();
        doubleClick(pane()->questions(), 0);
        ASSERT_NE(pane()->picker(), nullptr);
        QTest::qWait(0);

        QWidget *view = body()->viewport();
        QTextCursor answer = body()->textCursor();
        QTextCursor question = answer;
        question.movePosition(QTextCursor::PreviousBlock);
        const QRect picker = pane()->picker()->frameGeometry();
        for (const QTextCursor &at : {question, answer}) {
            QTextCursor start = at, end = at;
            start.movePosition(QTextCursor::StartOfBlock);
            end.movePosition(QTextCursor::EndOfBlock);
            const QRect first = body()->cursorRect(start), last = body()->cursorRect(end);
            const QRect text(view->mapToGlobal(first.topLeft()), view->mapToGlobal(last.bottomRight()));
            EXPECT_FALSE(picker.intersects(text)) << height << at.block().text().toStdString();
        }
        EXPECT_TRUE(screen.contains(picker)) << height;
        m_window->closeAnswerPicker();
    }
}

TEST_F(TemplatePaneTest, ApplyAsksOnlyWhenTheBodyHoldsText)
{
    openEditor();
    body()->setPlainText(QStringLiteral("\n"));
    QTest::mouseClick(child<QPushButton>(m_window.get(), QStringLiteral("btnApplyTemplate")), Qt::LeftButton);
    EXPECT_TRUE(m_messages.shown().isEmpty());
    EXPECT_TRUE(body()->toPlainText().startsWith(QStringLiteral("问：我们是")));
    EXPECT_TRUE(
        body()->toPlainText().contains(QStringLiteral("\n答：明白。\n请如实回答。\n问：你还有什么要说的？\n答：")));

    m_messages.queueAnswer(MsgResult::Cancel);
    body()->setPlainText(QStringLiteral("问：自己的问题"));
    QTest::mouseClick(child<QPushButton>(m_window.get(), QStringLiteral("btnApplyTemplate")), Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("真的要套用模板吗？套用后，当前输入的谈话内容将会被清除！"));
    EXPECT_EQ(body()->toPlainText(), QStringLiteral("问：自己的问题"));
}

TEST_F(TemplatePaneTest, SaveWritesTheQuestionsOfTheBody)
{
    openEditor();
    body()->setPlainText(QStringLiteral("问：一？\n答：甲。\n问：二？\n答：乙。"));
    FileDialogs::queueAnswer(path(QStringLiteral("提问模板/新模板")));
    QTest::mouseClick(child<QPushButton>(m_window.get(), QStringLiteral("btnSaveTemplate")), Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("保存成功"));
    EXPECT_EQ(Gbk::readTextFile(path(QStringLiteral("提问模板/新模板.txt"))),
              QStringLiteral("问：一？\r\n问：二？\r\n"));
}

TEST_F(TemplatePaneTest, MissingTemplateGivesEmptyList)
{
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("提问模板/一般谈话.txt"))));
    openEditor();
    EXPECT_EQ(pane()->questions()->count(), 0);
    EXPECT_GT(pane()->answers()->count(), 0); // the stock answers are shipped
}

} // namespace
