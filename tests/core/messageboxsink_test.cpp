#include "core/messages.h"
#include "core/ui/messageboxsink.h"
#include "modal.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Shows a question in a real message box and presses one key on it: Enter
// goes to the box (its default button), Space to the button with the focus.
MsgResult answerWithKey(const MessageRequest &request, Qt::Key key)
{
    MessageBoxSink sink;
    ScopedMessageSink guard(&sink);
    bool pressed = false;
    onNextModal<QMessageBox>([&](QMessageBox *box) {
        pressed = true;
        if (key == Qt::Key_Space) {
            QWidget *focused = box->focusWidget();
            if (focused)
                QTest::keyClick(focused, key);
        } else {
            QTest::keyClick(box, key);
        }
        if (box->isVisible())
            box->reject(); // a key that did nothing must not hang the test
    });
    const MsgResult result = showMessage(request);
    EXPECT_TRUE(pressed);
    return result;
}

} // namespace

TEST(MessageBoxSinkTest, EnterAndSpacePressTheDefaultButton)
{
    const struct
    {
        MsgButtons buttons;
        MsgDefault defaultButton;
        Qt::Key key;
        MsgResult expected;
    } cases[] = {
        {MsgButtons::OkCancel, MsgDefault::Affirmative, Qt::Key_Return, MsgResult::Ok},
        {MsgButtons::OkCancel, MsgDefault::Negative, Qt::Key_Return, MsgResult::Cancel},
        {MsgButtons::OkCancel, MsgDefault::Negative, Qt::Key_Enter, MsgResult::Cancel},
        {MsgButtons::OkCancel, MsgDefault::Negative, Qt::Key_Space, MsgResult::Cancel},
        {MsgButtons::YesNo, MsgDefault::Affirmative, Qt::Key_Return, MsgResult::Yes},
        {MsgButtons::YesNo, MsgDefault::Negative, Qt::Key_Return, MsgResult::No},
        {MsgButtons::YesNo, MsgDefault::Negative, Qt::Key_Space, MsgResult::No},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.buttons) << ' ' << int(c.defaultButton) << ' ' << c.key);
        const MessageRequest request{u"提示"_s, u"真的要删除吗？"_s, MsgIcon::Information, c.buttons, c.defaultButton};
        EXPECT_EQ(answerWithKey(request, c.key), c.expected);
    }
}

// A short message ("保存成功") still gives a box wide enough for its caption
// in a window manager's title bar.
TEST(MessageBoxSinkTest, AShortMessageLeavesRoomForItsCaption)
{
    MessageBoxSink sink;
    ScopedMessageSink guard(&sink);
    int width = 0;
    onNextModal<QMessageBox>([&](QMessageBox *box) {
        width = box->width();
        box->accept();
    });
    showMessage({u"提示"_s, u"保存成功"_s, MsgIcon::Information, MsgButtons::Ok});
    EXPECT_GE(width, kMessageBoxMinimumWidth);
}

TEST(MessageBoxSinkTest, DeleteQuestionNamesTheItemAndDefaultsToCancel)
{
    RecordingMessageSink sink;
    ScopedMessageSink guard(&sink);
    sink.queueAnswer(MsgResult::Cancel);
    EXPECT_FALSE(confirmDelete(u"人员"_s, u" 张三 "_s, u"0001000001"_s));
    EXPECT_TRUE(confirmDelete(u"用户"_s, u"李四"_s));
    EXPECT_TRUE(confirmDelete(QString(), QString()));
    ASSERT_EQ(sink.shown().size(), 3);
    EXPECT_EQ(sink.texts(), (QStringList{u"真的要删除吗？\n人员：张三（编号：0001000001）"_s,
                                         u"真的要删除吗？\n用户：李四"_s, u"真的要删除吗？"_s}));
    for (const MessageRequest &r : sink.shown()) {
        EXPECT_EQ(r.caption, u"提示"_s);
        EXPECT_EQ(r.buttons, MsgButtons::OkCancel);
        EXPECT_EQ(r.defaultButton, MsgDefault::Negative);
    }
}
