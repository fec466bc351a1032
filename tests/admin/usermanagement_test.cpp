#include "admin/ui/usermanagementdialog.h"
#include "findchild.h"

#include "core/database.h"
#include "core/passwordhash.h"
#include "core/ui/filedialogs.h"
#include "keyinput.h"
#include "testhome.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class UserWindow : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        QString error;
        ASSERT_TRUE(openProgramDatabase(*m_session, &error)) << qPrintable(error);
        m_db = m_session->database();
        // A second account that has never logged in, and one that has.
        ASSERT_TRUE(Db::exec(m_db, u"insert into sysuser(YHBH,YHMC,YHMM,BZ,SFYX) values(?,?,?,?,?),(?,?,?,?,?)"_s,
                             {u"zs"_s, u"张三"_s, u"x"_s, u"组长"_s, 1, u"ls"_s, u"李四"_s, u"y"_s, QVariant(), 0}));
        ASSERT_TRUE(Db::exec(m_db, u"insert into sysLog(YHBH,yHMC) values(?,?)"_s, {u"ls"_s, u"李四"_s}));
    }
    void TearDown() override
    {
        m_window.reset();
        m_db = {};
        TestHome::TearDown();
    }
    void open()
    {
        m_window = std::make_unique<UserManagementDialog>(*m_session);
        ASSERT_TRUE(m_window->isUsable());
        ASSERT_TRUE(showActive(m_window.get()));
    }
    QPushButton *button(const QString &name) const { return child<QPushButton>(m_window.get(), name); }
    void click(const QString &name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    void selectUser(const QString &number) const
    {
        auto *grid = child<QTableView>(m_window.get(), u"grdList"_s);
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            if (grid->model()->index(r, 0).data().toString() == number) {
                grid->setCurrentIndex(grid->model()->index(r, 0));
                return;
            }
        }
        ADD_FAILURE() << "no user " << qPrintable(number);
    }
    QVariant column(const QString &number, const QString &col) const
    {
        QSqlQuery q(m_db);
        EXPECT_TRUE(Db::run(q, u"select "_s + col + u" from sysuser where YHBH=?"_s, {number}));
        return q.next() ? q.value(0) : QVariant();
    }
    int userCount() const { return Db::scalar(m_db, u"select count(*) from sysuser"_s).toInt(); }
    QStringList gridColumn(int c) const
    {
        auto *grid = child<QTableView>(m_window.get(), u"grdList"_s);
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out.append(grid->model()->index(r, c).data().toString());
        return out;
    }

    QSqlDatabase m_db;
    std::unique_ptr<UserManagementDialog> m_window;
};

} // namespace

// The tool bar and its three states belong to the record-browsing base; they
// are checked here once, through the user window.
TEST_F(UserWindow, ToolBarFollowsBrowseInsertEditStates)
{
    open();
    const auto expectBrowse = [&] {
        EXPECT_EQ(m_window->state(), RecordBrowserDialog::State::Browse);
        EXPECT_TRUE(button(u"btnAdd"_s)->isEnabled());
        EXPECT_TRUE(button(u"btnDelete"_s)->isEnabled());
        EXPECT_FALSE(button(u"btnCancel"_s)->isEnabled());
        EXPECT_EQ(button(u"btnEdit"_s)->text(), u"修改&E"_s);
        EXPECT_TRUE(child<QLineEdit>(m_window.get(), u"edtYHBH"_s)->isReadOnly());
    };
    const auto expectChanging = [&](RecordBrowserDialog::State s) {
        EXPECT_EQ(m_window->state(), s);
        EXPECT_FALSE(button(u"btnAdd"_s)->isEnabled());
        EXPECT_FALSE(button(u"btnDelete"_s)->isEnabled());
        EXPECT_TRUE(button(u"btnCancel"_s)->isEnabled());
        EXPECT_TRUE(button(u"btnEdit"_s)->isEnabled());
        EXPECT_EQ(button(u"btnEdit"_s)->text(), u"保存&S"_s);
    };
    expectBrowse();
    click(u"btnAdd"_s);
    expectChanging(RecordBrowserDialog::State::Insert);
    EXPECT_FALSE(child<QLineEdit>(m_window.get(), u"edtYHBH"_s)->isReadOnly());
    EXPECT_TRUE(child<QCheckBox>(m_window.get(), u"chkSFYX"_s)->isChecked());
    // Enter moves to the next field.
    EXPECT_TRUE(child<QLineEdit>(m_window.get(), u"edtYHBH"_s)->hasFocus());
    typeText(child<QLineEdit>(m_window.get(), u"edtYHBH"_s), u"wang"_s);
    QTest::keyClick(child<QLineEdit>(m_window.get(), u"edtYHBH"_s), Qt::Key_Return);
    EXPECT_TRUE(child<QLineEdit>(m_window.get(), u"edtYHMC"_s)->hasFocus());
    click(u"btnCancel"_s);
    expectBrowse();
    EXPECT_EQ(userCount(), 3);

    click(u"btnEdit"_s);
    expectChanging(RecordBrowserDialog::State::Edit);
    EXPECT_TRUE(child<QLineEdit>(m_window.get(), u"edtYHBH"_s)->isReadOnly()); // the number stays
    EXPECT_FALSE(child<QLineEdit>(m_window.get(), u"edtYHMC"_s)->isReadOnly());
    EXPECT_TRUE(child<QPlainTextEdit>(m_window.get(), u"memBZ"_s)->isReadOnly());
    click(u"btnCancel"_s);
    expectBrowse();

    // Excel export of the grid.
    const QString xlsx = path(u"Exports/users.xlsx"_s);
    FileDialogs::queueAnswer(xlsx);
    click(u"btnExcel"_s);
    EXPECT_TRUE(QFile::exists(xlsx));
}

TEST_F(UserWindow, AddsUserWithInitialPasswordAndRefusesDuplicates)
{
    open();
    click(u"btnAdd"_s);
    click(u"btnEdit"_s); // save with nothing typed
    EXPECT_EQ(m_messages.lastText(), tableMessageText(1, u"用户编号"_s));
    typeText(child<QLineEdit>(m_window.get(), u"edtYHBH"_s), u"wu"_s);
    click(u"btnEdit"_s);
    EXPECT_EQ(m_messages.lastText(), tableMessageText(1, u"用户名称"_s));
    typeText(child<QLineEdit>(m_window.get(), u"edtYHMC"_s), u"吴六"_s);
    QTest::keyClick(child<QCheckBox>(m_window.get(), u"chkSFYX"_s), Qt::Key_Space); // untick
    click(u"btnEdit"_s);
    EXPECT_EQ(m_window->state(), RecordBrowserDialog::State::Browse);
    EXPECT_EQ(column(u"wu"_s, u"SFYX"_s).toInt(), 0);
    EXPECT_TRUE(verifyPassword(u"907318"_s, column(u"wu"_s, u"YHMM"_s).toString()));
    EXPECT_FALSE(column(u"wu"_s, u"YHMM"_s).toString().contains(u"907318"_s));
    EXPECT_TRUE(gridColumn(0).contains(u"wu"_s));
    EXPECT_EQ(gridColumn(2)[gridColumn(0).indexOf(u"wu"_s)], u"否"_s);

    // The same number again, also in other letter case, is refused.
    for (const QString &number : {u"wu"_s, u"ADMIN"_s}) {
        click(u"btnAdd"_s);
        typeText(child<QLineEdit>(m_window.get(), u"edtYHBH"_s), number);
        typeText(child<QLineEdit>(m_window.get(), u"edtYHMC"_s), u"重复"_s);
        click(u"btnEdit"_s);
        EXPECT_EQ(m_messages.lastText(), u"用户编号重复，请重新输入!"_s);
        EXPECT_EQ(m_window->state(), RecordBrowserDialog::State::Insert);
        click(u"btnCancel"_s);
    }
    EXPECT_EQ(userCount(), 4);
}

TEST_F(UserWindow, EditChangesNameAndFlagButKeepsRemarkAndPassword)
{
    open();
    selectUser(u"zs"_s);
    EXPECT_EQ(child<QPlainTextEdit>(m_window.get(), u"memBZ"_s)->toPlainText(), u"组长"_s);
    click(u"btnEdit"_s);
    child<QLineEdit>(m_window.get(), u"edtYHMC"_s)->clear();
    typeText(child<QLineEdit>(m_window.get(), u"edtYHMC"_s), u"张三丰"_s);
    QTest::keyClick(child<QCheckBox>(m_window.get(), u"chkSFYX"_s), Qt::Key_Space);
    click(u"btnEdit"_s);
    EXPECT_EQ(m_window->state(), RecordBrowserDialog::State::Browse);
    EXPECT_EQ(column(u"zs"_s, u"YHMC"_s).toString(), u"张三丰"_s);
    EXPECT_EQ(column(u"zs"_s, u"SFYX"_s).toInt(), 0);
    EXPECT_EQ(column(u"zs"_s, u"BZ"_s).toString(), u"组长"_s);
    EXPECT_EQ(column(u"zs"_s, u"YHMM"_s).toString(), u"x"_s);
}

TEST_F(UserWindow, DeleteRules)
{
    open();
    // The administrator and an account that has logged in stay.
    selectUser(u"admin"_s);
    click(u"btnDelete"_s);
    EXPECT_EQ(m_messages.lastText(), u"管理员不能删除!"_s);
    selectUser(u"ls"_s);
    click(u"btnDelete"_s);
    EXPECT_EQ(m_messages.lastText(), u"该用户已使用,不能删除!"_s);
    EXPECT_EQ(userCount(), 3);
    // Answering Cancel keeps the account; OK deletes one that never logged in.
    selectUser(u"zs"_s);
    m_messages.queueAnswer(MsgResult::Cancel);
    click(u"btnDelete"_s);
    EXPECT_EQ(m_messages.lastText(), u"真的要删除吗？\n用户：张三（编号：zs）"_s);
    EXPECT_EQ(m_messages.shown().back().defaultButton, MsgDefault::Negative);
    EXPECT_EQ(userCount(), 3);
    selectUser(u"zs"_s);
    m_messages.queueAnswer(MsgResult::Ok);
    click(u"btnDelete"_s);
    EXPECT_EQ(userCount(), 2);
    EXPECT_FALSE(gridColumn(0).contains(u"zs"_s));
}

TEST_F(UserWindow, PasswordResetStoresHashOfInitialPassword)
{
    open();
    selectUser(u"ls"_s);
    ASSERT_TRUE(child<QPushButton>(m_window.get(), u"btnResetPassword"_s)->isEnabled());
    click(u"btnResetPassword"_s);
    EXPECT_EQ(m_messages.lastText(), u"密码重置成功!"_s);
    const QString stored = column(u"ls"_s, u"YHMM"_s).toString();
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(verifyPassword(u"907318"_s, stored));
    EXPECT_EQ(column(u"zs"_s, u"YHMM"_s).toString(), u"x"_s);
}

TEST_F(UserWindow, ActiveColumnAndFailedListClosesWithEntry26)
{
    open();
    EXPECT_EQ(gridColumn(2), (QStringList{u"是"_s, u"是"_s, u"否"_s}));
    m_window.reset();
    ASSERT_TRUE(Db::exec(m_db, u"drop table sysuser"_s));
    m_window = std::make_unique<UserManagementDialog>(*m_session);
    EXPECT_FALSE(m_window->isUsable());
    EXPECT_TRUE(m_messages.lastText().startsWith(u"连接服务器失败，错误原因："_s)) << qPrintable(m_messages.lastText());
}
