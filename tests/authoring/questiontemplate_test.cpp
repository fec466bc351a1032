#include "authoring/questiontemplate.h"

#include "core/gbkcodec.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

namespace {

TalkParticulars particulars()
{
    TalkParticulars p;
    p.unitName = QStringLiteral("某某市纪律检查委员会");
    p.unitShortName = QStringLiteral("某某市纪委");
    Transcript &h = p.header;
    h.title = QStringLiteral("关于与张三核实情况的笔录");
    h.place = QStringLiteral("谈话室");
    h.interviewer.name = QStringLiteral("李四");
    h.secondInterviewer.name = QStringLiteral("王五");
    h.interviewer.idNumber = QStringLiteral("A001");
    h.subject.name = QStringLiteral(" 张三 ");
    h.subject.sex = QStringLiteral("男");
    h.subject.birthDate = QDate(1975, 3, 9);
    return p;
}

TEST(QuestionTemplate, ParsesQuestionsAndAnswerLines)
{
    const QString text =
        QStringLiteral("问：你叫什么名字？\r\n答：我叫#THDX_XM\r\n\r\n问：出生日期？\r\n答:#THDX_CSRQ出生\r\n答：\r\n");
    const QuestionTemplate t = parseQuestionTemplate(text);
    EXPECT_EQ(t.lines.size(), 6);
    EXPECT_EQ(t.questions,
              (QStringList{QStringLiteral("问：你叫什么名字？"), QString(), QStringLiteral("问：出生日期？")}));
    EXPECT_TRUE(parseQuestionTemplate(QString()).questions.isEmpty());

    const QString longLine = QStringLiteral("问：") + QString(800, u'长');
    EXPECT_EQ(Gbk::cellCount(parseQuestionTemplate(longLine).questions.value(0)), kMaxQuestionBytes);
    // A character beyond the basic plane counts 2 cells and is never cut in half.
    const QString rare = QStringLiteral("\U00020BB7");
    const QString fits = QStringLiteral("问：") + QString(kMaxQuestionBytes - 6, u'a') + rare;
    EXPECT_EQ(parseQuestionTemplate(fits).questions.value(0), fits);
    const QString over = fits + rare;
    EXPECT_EQ(parseQuestionTemplate(over).questions.value(0), fits);
}

TEST(QuestionTemplate, WorkedExamples)
{
    const TalkParticulars p = particulars();
    // Four lines: the second question's answer gives the birth date, no full stop.
    const QStringList lines = {QStringLiteral("问：你的姓名？"), QStringLiteral("答：#THDX_XM"),
                               QStringLiteral("问：你的出生日期？"), QStringLiteral("答：#THDX_CSRQ出生")};
    EXPECT_EQ(answerProposals(lines, QStringLiteral("问：你的出生日期？"), p),
              QStringList{QStringLiteral("1975年3月9日出生")});

    // Three pieces with an empty nation.
    const QStringList pieces = {QStringLiteral("问：基本情况？"),
                                QStringLiteral("答：我叫#THDX_XM，#THDX_XB，#THDX_MZ")};
    EXPECT_EQ(answerProposals(pieces, QStringLiteral("问：基本情况？"), p),
              QStringList{QStringLiteral("我叫张三，男，XXX。")});
}

TEST(QuestionTemplate, ProposalRules)
{
    TalkParticulars p = particulars();
    struct Case
    {
        const char16_t *answer;
        const char16_t *proposal;
    } cases[] = {
        {u"答：#THDX_CYM，#THDX_XB", u"男。"},                     // empty former name: piece dropped, no comma
        {u"答：#THDX_CSN年生", u"#THDX_CSN年生"},                  // without "，" the birth year stays
        {u"答：生于#THDX_CSN，党员", u"生于1975年3月9日，党员。"}, // split: the full date
        {u"答：#THDX_RDSJ入党，#THDX_GZNY工作", u"XXX入党，XXX工作。"},
        {u"答：由#GTHR_XM谈话，#THDX_XM", u"由李四、王五谈话，张三。"},
        {u"答：，", u""},
        {u"答：。", u""},
        {u"答：我叫#THDX_XM#THDX_XB，好", u"我叫张三#THDX_XB，我叫张三男，好。"}, // two placeholders: added twice
        {u"答：在#DWJC#DW", u"在某某市纪委某某市纪律检查委员会"},
    };
    for (const Case &c : cases) {
        const QStringList lines = {QStringLiteral("问：Q"), QString::fromUtf16(c.answer)};
        EXPECT_EQ(answerProposals(lines, QStringLiteral("问：Q"), p).value(0), QString::fromUtf16(c.proposal))
            << qPrintable(QString::fromUtf16(c.answer));
    }
    p.header.subject.partyDate = QDate(2001, 7, 1);
    const QStringList lines = {QStringLiteral("问：Q"), QStringLiteral("答：#THDX_RDNY入党，是")};
    EXPECT_EQ(answerProposals(lines, QStringLiteral("问：Q"), p), QStringList{QStringLiteral("2001年7月入党，是。")});
}

TEST(QuestionTemplate, QuestionListedTwiceCollectsBothAnswerGroups)
{
    const QStringList lines = {QStringLiteral("问：还有吗？"),   QStringLiteral("答：有"),
                               QStringLiteral("问：别的"),       QStringLiteral("答：无关"),
                               QStringLiteral(" 问：还有吗？ "), QStringLiteral("答：没有")};
    EXPECT_EQ(answerProposals(lines, QStringLiteral("问：还有吗？"), particulars()),
              (QStringList{QStringLiteral("有"), QStringLiteral("没有")}));
}

TEST(QuestionTemplate, AwkwardTemplateFiles)
{
    const TalkParticulars p = particulars();
    // A line of only "答：" gives an empty proposal; a placeholder at the very end is filled.
    const QStringList lines = {QStringLiteral("问：姓名？"), QStringLiteral("答："), QStringLiteral("答：我叫#THDX_XM"),
                               QString(), QStringLiteral("答：不属于任何问题")};
    EXPECT_EQ(answerProposals(lines, QStringLiteral("问：姓名？"), p),
              (QStringList{QString(), QStringLiteral("我叫张三")}));
    // A blank line is a question line of its own: the answer after it belongs to it.
    EXPECT_EQ(answerProposals(lines, QString(), p), QStringList{QStringLiteral("不属于任何问题")});

    // Several thousand lines in GBK with CR LF.
    QString big;
    for (int i = 0; i < 3000; ++i)
        big += QStringLiteral("问：第%1个问题？\r\n答：回答%1。\r\n").arg(i);
    const QuestionTemplate t = parseQuestionTemplate(Gbk::decode(Gbk::encode(big)));
    EXPECT_EQ(t.questions.size(), 3000);
    EXPECT_EQ(t.lines.size(), 6000);
    EXPECT_EQ(answerProposals(t.lines, QStringLiteral("问：第2999个问题？"), p),
              QStringList{QStringLiteral("回答2999。")});
}

TEST(QuestionTemplate, DefaultAnswersLaterRulesWin)
{
    EXPECT_EQ(defaultAnswer(QStringLiteral("问：是否属实？")), QStringLiteral("属实。"));
    EXPECT_EQ(defaultAnswer(QStringLiteral("问：是否有问题？")), QStringLiteral("有。"));
    EXPECT_EQ(defaultAnswer(QStringLiteral("问：你明白吗？")), QStringLiteral("明白。"));
    EXPECT_EQ(defaultAnswer(QStringLiteral("问：姓名？")), QString());
}

TEST(QuestionTemplate, ApplyAndSaveTemplate)
{
    const TalkParticulars p = particulars();
    const QuestionTemplate t = parseQuestionTemplate(QStringLiteral(
        "问：这里是#DWQC，我们是#GTHR_XM，就#BLMC。\n答：明白\n问：请介绍个人情况。GRJL\n说明一段\n问：还有吗？\n"));
    const QStringList body = applyQuestionTemplate(t, p, QStringLiteral("  "));
    ASSERT_EQ(body.size(), 7);
    EXPECT_EQ(body[0],
              QStringLiteral("  问：这里是某某市纪律检查委员会，我们是李四、王五，就关于与张三核实情况的笔录。"));
    EXPECT_EQ(body[1], QStringLiteral("  答：明白"));
    EXPECT_EQ(body[2], QStringLiteral("  问：请介绍个人情况。"));
    EXPECT_TRUE(body[3].startsWith(QStringLiteral("  答：我叫张三，男，1975年3月9日出生")));
    EXPECT_TRUE(body[3].endsWith(QStringLiteral("。")));
    EXPECT_EQ(body[4], QStringLiteral("  说明一段")); // no answer line without "问"
    EXPECT_EQ(body[6], QStringLiteral("  答："));

    EXPECT_EQ(questionsOfBody({QStringLiteral("  问：一"), QStringLiteral("  答：甲"), QStringLiteral("问:二"),
                               QStringLiteral("答：乙")}),
              (QStringList{QStringLiteral("  问：一"), QStringLiteral("问:二")}));
}

} // namespace
