// The question/answer body as the user types it in the editor window.
#include "editorfixture.h"

#include "authoring/ui/bodytoolbar.h"
#include "authoring/ui/qahighlighter.h"
#include "authoring/ui/readaloud.h"
#include "authoring/ui/talktimerwidget.h"
#include "core/utilities.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class BodyEditorTest : public EditorFixture
{
};

TEST_F(BodyEditorTest, EnterAlternatesQuestionAndAnswerAcrossWindows)
{
    openEditor();
    body()->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(body(), Qt::Key_Return);
    EXPECT_EQ(body()->bodyLines(), (QStringList{QString(), u"问："_s, u"答："_s, u"问："_s}));

    // F2 then Enter after an Enter-made answer: a question.
    QTest::keyClick(body(), Qt::Key_Return);
    QTest::keyClick(body(), Qt::Key_F2);
    QTest::keyClick(body(), Qt::Key_Return);
    EXPECT_EQ(body()->bodyLines().mid(3), (QStringList{u"问："_s, u"答："_s, u"答："_s, u"问："_s}));

    // A second window of the same run goes on where the first left off.
    closeEditor();
    m_messages.queueAnswer(MsgResult::No); // the first window's text is not restored
    openEditor();
    body()->setFocus();
    QTest::keyClick(body(), Qt::Key_Return);
    EXPECT_EQ(body()->bodyLines(), (QStringList{QString(), u"答："_s}));
}

// Enter continues the record in front of the user: the paragraph above the
// caret decides, not what Enter gave last; other paragraphs between are
// passed over; the run's state decides only where nothing is above.
TEST_F(BodyEditorTest, EnterFollowsTheQuestionOrAnswerAboveTheCaret)
{
    m_session->unit.talkPrefix = u"  "_s;
    openEditor();
    const QString text = u"  问：你叫什么？\n  答：张三。\n（休息十分钟）\n问:还有吗？"_s;
    const struct
    {
        int line; // Enter at the end of this line
        QString expected;
    } cases[] = {{0, u"  答："_s}, {1, u"  问："_s}, {2, u"  问："_s}, {3, u"  答："_s}};
    for (const auto &c : cases) {
        body()->setBodyText(text);
        body()->setFocus();
        QaAlternation::reset();
        QaAlternation::advance(); // the run's last Enter gave a question
        QTextCursor at(body()->document()->findBlockByNumber(c.line));
        at.movePosition(QTextCursor::EndOfBlock);
        body()->setTextCursor(at);
        QTest::keyClick(body(), Qt::Key_Return);
        EXPECT_EQ(body()->textCursor().block().text(), c.expected) << c.line;
    }
    // Nothing above: the run decides.
    body()->setBodyText(QString());
    QTest::keyClick(body(), Qt::Key_Return);
    EXPECT_EQ(body()->textCursor().block().text(), u"  问："_s); // the last Enter (line 3's) gave an answer
}

// A follow-up talk carries over a body that ends with an answer: the first
// Enter asks the next question.
TEST_F(BodyEditorTest, FollowUpTalkContinuesWithAQuestionAfterTheCarriedAnswer)
{
    openEditor();
    fillRequired();
    body()->setBodyText(u"问：你的权利义务听清楚了吗？\n答：听清楚了。"_s);
    clickSave();
    ASSERT_EQ(m_messages.lastText(), u"保存成功"_s);
    const QString id = m_window->currentRowId();
    closeEditor();
    QaAlternation::advance(); // the run's last Enter gave a question, as in the earlier talk
    m_session->unit.reAsk = true;

    openEditor(id, EditorRequest::Mode::ReAsk);
    ASSERT_EQ(body()->toPlainText(), u"问：你的权利义务听清楚了吗？\n答：听清楚了。"_s);
    body()->setFocus();
    QTest::keyClick(body(), Qt::Key_Return);
    typeText(body(), u"这次找你了解情况。"_s);
    QTest::keyClick(body(), Qt::Key_Return);
    EXPECT_EQ(body()->bodyLines(), (QStringList{u"问：你的权利义务听清楚了吗？"_s, u"答：听清楚了。"_s,
                                                u"问：这次找你了解情况。"_s, u"答："_s}));
}

TEST_F(BodyEditorTest, FunctionKeysStartParagraphsWithTheLineIndent)
{
    m_session->unit.talkPrefix = u"  "_s;
    openEditor();
    EXPECT_EQ(body()->toPlainText(), u"  "_s); // a new transcript starts with the indent
    // F1 from the header focuses the body; the line holds only the indent: no new line.
    box("edtAJMC")->setFocus();
    QTest::keyClick(box("edtAJMC"), Qt::Key_F1);
    EXPECT_TRUE(body()->hasFocus());
    typeText(body(), u"你叫什么"_s);
    QTest::keyClick(body(), Qt::Key_F2);
    typeText(body(), u"张三"_s);
    QTest::keyClick(body(), Qt::Key_Return);
    EXPECT_EQ(body()->bodyLines(), (QStringList{u"  问：你叫什么"_s, u"  答：张三"_s, u"  问："_s}));
    EXPECT_EQ(body()->storedText(), u"  问：你叫什么\r\n  答：张三\r\n  问：\r\n"_s);
}

TEST_F(BodyEditorTest, UndoRedoFindReplaceAndBookmarks)
{
    openEditor();
    typeBody(u"甲乙甲乙"_s);
    QTest::keyClick(body(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(body()->toPlainText().size() < 4);
    QTest::keyClick(body(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(body()->toPlainText(), u"甲乙甲乙"_s);

    body()->moveCursor(QTextCursor::Start);
    EXPECT_TRUE(body()->find(u"乙"_s, {}));
    EXPECT_EQ(body()->textCursor().selectionStart(), 1);
    QTest::keyClick(body(), Qt::Key_F3);
    EXPECT_EQ(body()->textCursor().selectionStart(), 3);
    QTest::keyClick(body(), Qt::Key_F3); // wraps round the end
    EXPECT_EQ(body()->textCursor().selectionStart(), 1);
    EXPECT_TRUE(body()->replaceNext(u"乙"_s, u"丙"_s, {}));
    EXPECT_EQ(body()->toPlainText(), u"甲丙甲乙"_s);
    EXPECT_EQ(body()->replaceAll(u"甲"_s, u"%'\""_s, {}), 2);
    EXPECT_EQ(body()->toPlainText(), u"%'\"丙%'\"乙"_s);

    body()->moveCursor(QTextCursor::Start);
    QTest::keyClick(body(), Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    body()->moveCursor(QTextCursor::End);
    QTest::keyClick(body(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(body()->textCursor().position(), 0);
    EXPECT_FALSE(body()->gotoBookmark(5));
}

TEST_F(BodyEditorTest, SwitchesApplyAndAreRemembered)
{
    openEditor();
    auto *size = child<QComboBox>(m_window.get(), u"cmbFontSize"_s);
    ASSERT_NE(size, nullptr);
    size->setCurrentIndex(size->findText(u"小四"_s));
    Q_EMIT size->textActivated(u"小四"_s);
    EXPECT_EQ(body()->font().pointSize(), 12);
    auto *underline = child<QCheckBox>(m_window.get(), u"chkUnderline"_s);
    auto *colour = child<QCheckBox>(m_window.get(), u"chkColorSplit"_s);
    QTest::mouseClick(underline, Qt::LeftButton, {}, QPoint(4, underline->height() / 2));
    QTest::mouseClick(colour, Qt::LeftButton, {}, QPoint(4, colour->height() / 2));
    EXPECT_FALSE(body()->underline());
    EXPECT_EQ(readIni(m_session->paths.unitInfoFile(), u"docInfo"_s, u"fontsize"_s), u"小四"_s);
    EXPECT_EQ(readIni(m_session->paths.unitInfoFile(), u"docInfo"_s, u"underline"_s), u"0"_s);
    EXPECT_EQ(readIni(m_session->paths.unitInfoFile(), u"docInfo"_s, u"colorsplit"_s), u"0"_s);
    closeEditor();

    restart();
    m_session->user.number = u"admin"_s;
    openEditor();
    size = child<QComboBox>(m_window.get(), u"cmbFontSize"_s);
    EXPECT_EQ(size->currentText(), u"小四"_s);
    EXPECT_EQ(body()->font().pointSize(), 12);
    EXPECT_FALSE(child<QCheckBox>(m_window.get(), u"chkUnderline"_s)->isChecked());

    // A stored "16" names no size: nothing selected, 16 points.
    closeEditor();
    ASSERT_TRUE(writeIni(m_session->paths.unitInfoFile(), u"docInfo"_s, u"fontsize"_s, u"16"_s));
    restart();
    openEditor();
    EXPECT_EQ(child<QComboBox>(m_window.get(), u"cmbFontSize"_s)->currentIndex(), -1);
    EXPECT_EQ(body()->font().pointSize(), 16);
}

TEST_F(BodyEditorTest, ColourSwitchColoursQuestionsAndAnswersApart)
{
    openEditor();
    body()->setBodyText(u"问：甲\n答：乙\n其他"_s);
    auto colourOf = [this](int block) {
        const QTextBlock b = body()->document()->findBlockByNumber(block);
        const auto formats = b.layout()->formats();
        return formats.isEmpty() ? QColor() : formats.first().format.foreground().color();
    };
    ASSERT_TRUE(child<QCheckBox>(m_window.get(), u"chkColorSplit"_s)->isChecked());
    EXPECT_TRUE(colourOf(0).isValid());
    EXPECT_NE(colourOf(0), colourOf(1));
    EXPECT_FALSE(colourOf(2).isValid());
    QTest::mouseClick(child<QCheckBox>(m_window.get(), u"chkColorSplit"_s), Qt::LeftButton, {}, QPoint(4, 8));
    EXPECT_FALSE(colourOf(0).isValid());
}

TEST_F(BodyEditorTest, LinesAreDoubleSpacedAfterLoadAndTyping)
{
    openEditor();
    body()->setBodyText(u"问：甲"_s);
    body()->moveCursor(QTextCursor::End);
    body()->setFocus();
    QTest::keyClick(body(), Qt::Key_Return);
    const qreal single = QFontMetricsF(body()->font()).lineSpacing();
    for (int i = 0; i < 2; ++i) {
        const QTextBlock b = body()->document()->findBlockByNumber(i);
        EXPECT_GE(body()->document()->documentLayout()->blockBoundingRect(b).height(), 1.8 * single) << i;
    }
}

TEST_F(BodyEditorTest, CaretStaysInViewWhenTypingAtTheEndOfALongBody)
{
    openEditor();
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += u"问：第%1个问题，这是一段较长的问话内容，用来让段落在窗口宽度处换行显示。\n"_s.arg(i);
    body()->setBodyText(text);
    body()->setFocus();
    body()->moveCursor(QTextCursor::End);
    QTest::keyClick(body(), Qt::Key_Return);
    typeText(body(), u"最后"_s);
    QApplication::processEvents();
    const QRect caret = body()->cursorRect();
    EXPECT_GE(caret.top(), 0);
    EXPECT_LE(caret.bottom(), body()->viewport()->height());
    body()->moveCursor(QTextCursor::Start);
    body()->ensureCursorVisible();
    EXPECT_GE(body()->cursorRect().top(), 0);
}

// Paragraphs long enough to wrap over several lines of the pane, each
// followed by a short answer.
QString wrappedParagraphs(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += u"问：第%1个问题，请你把当时的情况从头到尾详细地讲一遍，包括时间、地点、在场的人、各人说了什么话、"
                u"做了什么事，以及事后有没有人和你联系过，联系的内容是什么。\n答：好的。\n"_s.arg(i);
    return text;
}

// Every line of the pane, wrapped or not, has a rule right under its text and
// the rules follow one another at one even spacing: no rule through the text,
// no blank space after a long paragraph.
TEST_F(BodyEditorTest, RulesSitUnderEveryLineAtEvenSpacing)
{
    openEditor();
    m_window->resize(1366 - 16, 728 - 39);
    body()->setBodyText(wrappedParagraphs(6));
    QApplication::processEvents();
    ASSERT_GE(body()->document()->firstBlock().layout()->lineCount(), 2); // the paragraphs wrap
    const int lineHeight = qRound(body()->document()->firstBlock().layout()->lineAt(0).height());

    const QImage pane = body()->viewport()->grab().toImage();
    const QRgb rule = qRgb(0xA6, 0xCA, 0xF0);
    QList<int> rules;
    QList<bool> ink(pane.height());
    for (int y = 0; y < pane.height(); ++y) {
        int ruled = 0;
        for (int x = 0; x < pane.width(); ++x) {
            const QRgb c = pane.pixel(x, y) & RGB_MASK;
            ruled += c == (rule & RGB_MASK);
            ink[y] = ink[y] || qGray(c) < 160;
        }
        if (ruled > pane.width() * 9 / 10)
            rules << y;
    }
    ASSERT_GE(rules.size(), 10);
    for (qsizetype i = 1; i < rules.size(); ++i)
        EXPECT_NEAR(rules[i] - rules[i - 1], 2 * lineHeight, 1) << "rule " << i << " at " << rules[i];
    for (const int y : rules) {
        bool textAbove = false;
        for (int t = qMax(0, y - lineHeight); t < y; ++t)
            textAbove = textAbove || ink[t];
        EXPECT_TRUE(textAbove) << "rule at " << y;
        for (int t = y + 1; t < qMin(pane.height(), y + lineHeight / 2); ++t)
            EXPECT_FALSE(ink[t]) << "text under the rule at " << y << ", row " << t;
    }
}

// After a recovery and after a paste at the end, the pane is full of text
// down to the caret at its bottom rather than showing the caret line alone.
TEST_F(BodyEditorTest, PaneShowsTheTextAfterARecoveryAndAPasteAtTheEnd)
{
    openEditor();
    body()->setBodyText(wrappedParagraphs(8));
    ASSERT_TRUE(m_window->writeRecoveryCopy());
    m_window.reset(); // as by a crash

    const auto caretNearTheBottom = [this](const char *when) {
        QApplication::processEvents();
        const int lineHeight = QFontMetrics(body()->font()).lineSpacing();
        const QRect caret = body()->cursorRect();
        const int pane = body()->viewport()->height();
        EXPECT_LE(caret.bottom(), pane) << when;
        // Lines are two line heights apart; below the last one is half a line.
        EXPECT_GE(caret.top(), pane - 4 * lineHeight) << when << ": caret at " << caret.top() << " of " << pane;
    };
    openEditor();
    ASSERT_EQ(m_messages.lastText(), u"检测到上次未保存的笔录内容，是否恢复？"_s);
    const qsizetype recovered = body()->bodyLines().size();
    ASSERT_GE(recovered, 16);
    caretNearTheBottom("recovered");

    body()->setFocus();
    QTest::keyClick(body(), Qt::Key_Home, Qt::ControlModifier);
    QApplication::clipboard()->setText(wrappedParagraphs(3));
    QTest::keyClick(body(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(body(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(body()->bodyLines().size(), recovered + 6);
    caretNearTheBottom("pasted");

    // Scrolled past the end, the pane comes back to the text.
    body()->verticalScrollBar()->setValue(body()->verticalScrollBar()->maximum());
    caretNearTheBottom("scrolled");
}

TEST_F(BodyEditorTest, FontListOffersChineseFamilies)
{
    const QStringList fonts = BodyToolbar::chineseFontFamilies();
    ASSERT_FALSE(fonts.isEmpty()); // the test machine has CJK fonts installed
    for (const QString &f : fonts)
        EXPECT_TRUE(isDoubleByteStart(f) || QFontDatabase::writingSystems(f).contains(QFontDatabase::SimplifiedChinese))
            << f.toStdString();
}

class FakeSpeech : public SpeechOutput
{
public:
    explicit FakeSpeech(QStringList *spoken, bool broken) : m_spoken(spoken), m_broken(broken) {}
    QString fault() const override { return m_broken ? u"no engine"_s : QString(); }
    void say(const QString &t) override { m_spoken->append(t); }
    void pause() override {}
    void resume() override {}
    void stop() override {}
    double rate() const override { return m_rate; }
    void setRate(double r) override { m_rate = r; }
    void finish() { Q_EMIT finished(); }

private:
    QStringList *m_spoken;
    bool m_broken;
    double m_rate = 0.1;
};

TEST_F(BodyEditorTest, ReadAloudQueuesLinesAndFollowsTheMenuStates)
{
    QStringList spoken;
    SpeechOutput::setFactory([&spoken] { return std::make_unique<FakeSpeech>(&spoken, false); });
    openEditor();
    body()->setBodyText(u"问：第1.2条\n答：是.\n问：第1.2条"_s);
    ReadAloud *r = m_window->readAloud();
    const auto actions = r->menu()->actions();
    auto enabled = [&actions](const QString &text) {
        for (QAction *a : actions)
            if (a->text() == text)
                return a->isEnabled();
        return false;
    };
    EXPECT_FALSE(enabled(u"暂停朗读"_s));
    QTest::mouseClick(button("btnSpeech"), Qt::LeftButton);
    r->menu()->hide();
    r->readAll();
    EXPECT_EQ(spoken, QStringList{u"问：第1。2条"_s});
    EXPECT_EQ(r->queued(), (QStringList{u"答：是。"_s, u"问：第1。2条"_s}));
    static_cast<FakeSpeech *>(r->output())->finish();
    EXPECT_EQ(spoken.size(), 2);
    EXPECT_TRUE(enabled(u"暂停朗读"_s));
    EXPECT_FALSE(enabled(u"继续朗读"_s));
    r->pause();
    EXPECT_TRUE(enabled(u"继续朗读"_s));
    r->end();
    EXPECT_TRUE(r->queued().isEmpty());
    EXPECT_FALSE(enabled(u"结束朗读"_s));

    // From the caret's line: a line that also occurs earlier starts there.
    spoken.clear();
    body()->moveCursor(QTextCursor::End);
    r->readFromCaret();
    EXPECT_EQ(spoken.first(), u"问：第1。2条"_s);
    EXPECT_EQ(r->queued().size(), 2);
    r->setRateOffset(5);
    EXPECT_DOUBLE_EQ(r->output()->rate(), 0.6);
    SpeechOutput::setFactory({});
}

TEST_F(BodyEditorTest, BrokenSpeechEngineReportsEntry26)
{
    QStringList spoken;
    SpeechOutput::setFactory([&spoken] { return std::make_unique<FakeSpeech>(&spoken, true); });
    openEditor();
    QTest::mouseClick(button("btnSpeech"), Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(),
              u"连接服务器失败，错误原因：电脑语音组件异常，系统将修复语音组件。组件安装完成后，重新运行程序！"_s);
    EXPECT_FALSE(m_window->readAloud()->menu()->isVisible());
    SpeechOutput::setFactory({});
}

TEST_F(BodyEditorTest, TimerFollowsTheEndTime)
{
    openEditor();
    TalkTimerWidget *timer = m_window->toolbar()->timer();
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(11, 0)));
    QTest::mouseClick(child<QLabel>(m_window.get(), u"lblKSSJ"_s), Qt::LeftButton);
    ASSERT_TRUE(timer->isRunning());
    EXPECT_EQ(header()->startTime(), QDateTime(QDate(2026, 3, 9), QTime(11, 0)));
    timer->setCounters({0, 59, 59});
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(12, 0)));
    auto *hourglass = child<QToolButton>(m_window.get(), u"btnTimer"_s);
    const qint64 restingIcon = hourglass->icon().cacheKey();
    timer->tick();
    EXPECT_NE(hourglass->icon().cacheKey(), restingIcon); // blinks while timing
    EXPECT_EQ(child<QLabel>(m_window.get(), u"lblHour"_s)->text(), u"1"_s);
    EXPECT_EQ(child<QLabel>(m_window.get(), u"lblMinute"_s)->text(), u"0"_s);
    EXPECT_EQ(header()->endTime(), QDateTime(QDate(2026, 3, 9), QTime(12, 0)));
    QTest::mouseClick(child<QToolButton>(m_window.get(), u"btnTimer"_s), Qt::LeftButton);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(hourglass->icon().cacheKey(), restingIcon);
    EXPECT_EQ(child<QToolButton>(m_window.get(), u"btnTimer"_s)->toolTip(), u"点击开始计时"_s);
}

TEST_F(BodyEditorTest, FullScreenEditingHidesBothPanes)
{
    openEditor();
    ASSERT_TRUE(m_window->headerPaneVisible());
    QTest::keyClick(body(), Qt::Key_F5);
    EXPECT_FALSE(m_window->headerPaneVisible());
    EXPECT_FALSE(m_window->templatePaneVisible());
    EXPECT_EQ(child<QWidget>(m_window.get(), u"pnlTemplateColumn"_s)->width(), 12);
    QTest::keyClick(body(), Qt::Key_F5);
    EXPECT_TRUE(m_window->headerPaneVisible());
    EXPECT_EQ(child<QWidget>(m_window.get(), u"pnlTemplateColumn"_s)->width(), 261);
}

} // namespace
