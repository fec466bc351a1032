#include "authoring/ui/lockpassworddialog.h"
#include "core/messages.h"
#include "findchild.h"
#include "qtprinters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(PasswordDialog, ChecksInOrderAndAcceptsAnyNonEmptyPassword)
{
    RecordingMessageSink sink;
    ScopedMessageSink guard(&sink);
    LockPasswordDialog dialog(QStringLiteral("请输入6位(英文+数字)加密密码。"));
    dialog.show();
    auto *password = child<QLineEdit>(&dialog, QStringLiteral("edtMM"));
    auto *confirm = child<QLineEdit>(&dialog, QStringLiteral("edtQRMM"));
    auto *ok = child<QPushButton>(&dialog, QStringLiteral("btnOK"));
    ASSERT_TRUE(password && confirm && ok);
    EXPECT_EQ(child<QLabel>(&dialog, QStringLiteral("lblTS"))->text(),
              QStringLiteral("请输入6位(英文+数字)加密密码。"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(sink.lastText(), QStringLiteral("密码不允许为空，请输入!"));
    QTest::keyClicks(password, QStringLiteral(" a "));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(sink.lastText(), QStringLiteral("确认密码不允许为空，请输入!"));
    EXPECT_EQ(dialog.focusWidget(), confirm);
    QTest::keyClicks(confirm, QStringLiteral("b"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(sink.lastText(), QStringLiteral("两个密码不一样，请重新输入"));
    EXPECT_EQ(dialog.focusWidget(), password);
    EXPECT_TRUE(dialog.isVisible());

    confirm->clear();
    QTest::keyClicks(confirm, QStringLiteral("a"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.password(), QStringLiteral("a")); // one character, trimmed
}

} // namespace
