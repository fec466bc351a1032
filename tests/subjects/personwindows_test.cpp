#include "findchild.h"
#include "subjects/ui/personpickerdialog.h"
#include "subjects/ui/personregisterdialog.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/ui/datefield.h"
#include "core/ui/messageboxsink.h"
#include "keyinput.h"
#include "modal.h"
#include "testhome.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class PersonWindows : public DatabaseTestHome
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseTestHome::SetUp());
        m_db = m_session->database();
        m_session->unit.adminNo = u"320100"_s;
    }
    void TearDown() override
    {
        m_manage.reset();
        m_query.reset();
        m_db = {};
        TestHome::TearDown();
    }
    void addPersons(const QStringList &names)
    {
        Transaction tx(m_db);
        for (const QString &n : names) {
            PersonRecord p;
            p.xm = n;
            p.sfzm = u"ID-"_s + n;
            p.lxfs = u"1330000"_s;
            ASSERT_TRUE(insertPerson(tx.database(), m_session->unit.adminNo, p));
        }
        ASSERT_TRUE(tx.commit());
    }
    static void click(QWidget *w, const QString &name)
    {
        QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
    }
    static QStringList column(QWidget *w, const QString &grid, int c)
    {
        auto *g = child<QTableView>(w, grid);
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out.append(g->model()->index(r, c).data().toString());
        return out;
    }
    static void doubleClickRow(QTableView *grid, int row)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QVariant personColumn(const QString &number, const QString &col) const
    {
        QSqlQuery q(m_db);
        EXPECT_TRUE(Db::run(q, u"select "_s + col + u" from RYXX where RYBH=?"_s, {number}));
        return q.next() ? q.value(0) : QVariant();
    }
    PersonPickerDialog *openQuery()
    {
        m_query = std::make_unique<PersonPickerDialog>(*m_session);
        EXPECT_TRUE(m_query->isUsable());
        EXPECT_TRUE(showActive(m_query.get()));
        return m_query.get();
    }
    PersonRegisterDialog *openManage()
    {
        m_manage = std::make_unique<PersonRegisterDialog>(*m_session);
        EXPECT_TRUE(m_manage->isUsable());
        EXPECT_TRUE(showActive(m_manage.get()));
        return m_manage.get();
    }

    QSqlDatabase m_db;
    std::unique_ptr<PersonPickerDialog> m_query;
    std::unique_ptr<PersonRegisterDialog> m_manage;
};

} // namespace

TEST_F(PersonWindows, QueryShowsNewestMatchesUpToTheCount)
{
    addPersons({u"张一"_s, u"李二"_s, u"张三"_s, u"张四"_s, u"张五"_s, u"张六"_s, u"张七"_s});
    QWidget *w = openQuery();
    EXPECT_EQ(child<QLineEdit>(w, u"edtCount"_s)->text(), u"10"_s);
    auto *count = child<QLineEdit>(w, u"edtCount"_s);
    count->clear();
    typeText(count, u"5x"_s); // only digits
    EXPECT_EQ(count->text(), u"5"_s);
    typeText(child<QLineEdit>(w, u"edtXM"_s), u"张"_s);
    click(w, u"btnQuery"_s);
    EXPECT_EQ(column(w, u"grdPersons"_s, 2), (QStringList{u"张七"_s, u"张六"_s, u"张五"_s, u"张四"_s, u"张三"_s}));
    EXPECT_TRUE(child<QLabel>(w, u"lblResult"_s)->text().isEmpty());

    // No match, and a text with a wildcard character is taken literally.
    child<QLineEdit>(w, u"edtXM"_s)->clear();
    typeText(child<QLineEdit>(w, u"edtXM"_s), u"张%"_s);
    click(w, u"btnQuery"_s);
    EXPECT_TRUE(column(w, u"grdPersons"_s, 2).isEmpty());
    EXPECT_EQ(child<QLabel>(w, u"lblResult"_s)->text(), u" 0 条匹配记录"_s);
}

TEST_F(PersonWindows, EnterInTheQueryBoxesSearchesAndKeepsTheWindowOpen)
{
    addPersons({u"张一"_s, u"李二"_s, u"张三"_s});
    QWidget *w = openQuery();
    typeText(child<QLineEdit>(w, u"edtXM"_s), u"李\n"_s);
    EXPECT_EQ(column(w, u"grdPersons"_s, 2), QStringList{u"李二"_s});
    child<QLineEdit>(w, u"edtXM"_s)->clear();
    auto *idCard = child<QLineEdit>(w, u"edtSFZH"_s);
    typeText(idCard, u"ID-张"_s);
    QTest::keyClick(idCard, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(column(w, u"grdPersons"_s, 2), (QStringList{u"张三"_s, u"张一"_s}));
    auto *count = child<QLineEdit>(w, u"edtCount"_s);
    count->clear();
    typeText(count, u"1\n"_s);
    EXPECT_EQ(column(w, u"grdPersons"_s, 2), QStringList{u"张三"_s});
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(m_messages.shown().isEmpty()) << qPrintable(m_messages.lastText());
}

TEST_F(PersonWindows, EmptyCountQueriesTwenty)
{
    QStringList names;
    for (int i = 0; i < 25; ++i)
        names.append(u"人%1"_s.arg(i));
    addPersons(names);
    QWidget *w = openQuery();
    child<QLineEdit>(w, u"edtCount"_s)->clear();
    click(w, u"btnQuery"_s);
    EXPECT_EQ(child<QLineEdit>(w, u"edtCount"_s)->text(), u"20"_s);
    EXPECT_EQ(column(w, u"grdPersons"_s, 0).size(), 20);
}

TEST_F(PersonWindows, DoubleClickPicksThePersonAndExitPicksNothing)
{
    addPersons({u"张一"_s, u"李二"_s});
    PersonPickerDialog *w = openQuery();
    QSignalSpy picked(w, &PersonPickerDialog::personPicked);
    auto *grid = child<QTableView>(w, u"grdPersons"_s);
    ASSERT_EQ(grid->model()->index(0, 2).data().toString(), u"李二"_s);
    doubleClickRow(grid, 0);
    EXPECT_EQ(w->result(), u"320100000002"_s);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first().first().toString(), u"320100000002"_s);
    EXPECT_FALSE(w->isVisible());

    w = openQuery();
    click(w, u"btnExit"_s);
    EXPECT_TRUE(w->result().isEmpty());
    EXPECT_FALSE(w->isVisible());
}

// Without the mouse: Tab into the grid, the arrow keys to the person, Enter.
TEST_F(PersonWindows, EnterOnARowPicksThePerson)
{
    addPersons({u"张一"_s, u"李二"_s});
    PersonPickerDialog *w = openQuery();
    QSignalSpy picked(w, &PersonPickerDialog::personPicked);
    auto *grid = child<QTableView>(w, u"grdPersons"_s);
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentIndex(grid->model()->index(0, 2));
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(grid->currentIndex().data().toString(), u"张一"_s);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(w->result(), u"320100000001"_s);
    EXPECT_EQ(picked.size(), 1);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(PersonWindows, PickReturnsTheWholeRecordToTheOpener)
{
    addPersons({u"张一"_s});
    onNextModal<PersonPickerDialog>([](PersonPickerDialog *w) {
        doubleClickRow(w->findChild<QTableView *>(u"grdPersons"_s), 0);
        if (w->isVisible())
            w->reject(); // never leave the test waiting
    });
    PersonRecord person;
    ASSERT_TRUE(PersonPickerDialog::pick(nullptr, *m_session, &person));
    EXPECT_EQ(person.xm, u"张一"_s);
    EXPECT_EQ(person.sfzm, u"ID-张一"_s);
    EXPECT_EQ(person.rybh, u"320100000001"_s);
}

TEST_F(PersonWindows, QueryFailureReportsAndCloses)
{
    ASSERT_TRUE(Db::exec(m_db, u"drop table RYXX"_s));
    PersonPickerDialog w(*m_session);
    EXPECT_FALSE(w.isUsable());
    EXPECT_TRUE(m_messages.lastText().startsWith(u"连接服务器失败，错误原因："_s));
    PersonRecord person;
    EXPECT_FALSE(PersonPickerDialog::pick(nullptr, *m_session, &person));
}

TEST_F(PersonWindows, ManagementAddsPersonsWithoutUnchosenValuesAndConsecutiveNumbers)
{
    QWidget *w = openManage();
    // Filled pick lists that show no choice until the user makes one.
    for (const QString &name :
         {u"cmbXB"_s, u"cmbMZ"_s, u"cmbZZMM"_s, u"cmbGJ"_s, u"cmbXL"_s, u"cmbZJ"_s, u"cmbRDDB"_s}) {
        EXPECT_GT(child<QComboBox>(w, name)->count(), 0) << qPrintable(name);
        EXPECT_EQ(child<QComboBox>(w, name)->currentText(), QString()) << qPrintable(name);
    }

    const QStringList names{u"王一"_s, u"王二"_s, u"王三"_s};
    for (int i = 0; i < names.size(); ++i) {
        click(w, u"btnAdd"_s);
        click(w, u"btnEdit"_s);
        EXPECT_EQ(m_messages.lastText(), tableMessageText(1, u"姓名"_s));
        typeText(child<QLineEdit>(w, u"edtXM"_s), names[i]);
        click(w, u"btnEdit"_s);
        EXPECT_EQ(m_messages.lastText(), tableMessageText(1, u"身份证号"_s));
        typeText(child<QLineEdit>(w, u"edtSFZH"_s), u"32010219750309001"_s + QString::number(i));
        child<QPlainTextEdit>(w, u"memZW"_s)->setPlainText(u"科员\n兼出纳"_s);
        child<QPlainTextEdit>(w, u"memGZLL"_s)->setPlainText(u"2000.01-2006.09 某镇科员\n2006.10至今 某局"_s);
        if (i < 2)
            child<DateField>(w, u"dtCSRQ"_s)->setDate(QDate(1975, 3, 9));
        if (i == 1) {
            // The user picks 学历 in the list: that value is saved.
            auto *education = child<QComboBox>(w, u"cmbXL"_s);
            education->setFocus();
            QTest::keyClick(education, Qt::Key_Down);
            EXPECT_EQ(education->currentIndex(), 0);
        }
        click(w, u"btnEdit"_s);
        EXPECT_EQ(m_messages.lastText(), tableMessageText(24, u"保存成功"_s));
    }
    EXPECT_EQ(column(w, u"grdList"_s, 0), (QStringList{u"320100000001"_s, u"320100000002"_s, u"320100000003"_s}));
    EXPECT_EQ(personColumn(u"320100000003"_s, u"THDX_ZW"_s).toString(), u"科员兼出纳"_s);
    EXPECT_EQ(personColumn(u"320100000003"_s, u"THDX_GZLL"_s).toString(),
              u"2000.01-2006.09 某镇科员\n2006.10至今 某局"_s);
    for (const QString &col : {u"THDX_XB"_s, u"THDX_MZ"_s, u"THDX_ZZMM"_s, u"THDX_GJ"_s, u"THDX_XL"_s, u"THDX_ZJ"_s})
        EXPECT_EQ(personColumn(u"320100000001"_s, col).toString(), QString()) << qPrintable(col);
    EXPECT_FALSE(personColumn(u"320100000002"_s, u"THDX_XL"_s).toString().isEmpty());
    EXPECT_EQ(Db::fromDbDateTime(personColumn(u"320100000001"_s, u"THDX_CSRQ"_s)).date(), QDate(1975, 3, 9));
    // A birth date nobody entered is no date.
    EXPECT_TRUE(personColumn(u"320100000003"_s, u"THDX_CSRQ"_s).isNull());

    // Adding after browsing the person with a 学历 starts without it again.
    auto *grid = child<QTableView>(w, u"grdList"_s);
    grid->setCurrentIndex(grid->model()->index(1, 0));
    EXPECT_FALSE(child<QComboBox>(w, u"cmbXL"_s)->currentText().isEmpty());
    grid->setCurrentIndex(grid->model()->index(0, 0));
    EXPECT_EQ(child<QComboBox>(w, u"cmbXL"_s)->currentText(), QString());
    grid->setCurrentIndex(grid->model()->index(1, 0));
    click(w, u"btnAdd"_s);
    EXPECT_EQ(child<QComboBox>(w, u"cmbXL"_s)->currentText(), QString());
    EXPECT_EQ(child<DateField>(w, u"dtCSRQ"_s)->text().trimmed(), QString());
}

// The birth date is typed as people write dates; Tab and a click elsewhere
// leave the box with the date kept; an emptied box stores no date.
TEST_F(PersonWindows, BirthDateTakesTypedDatesAndMayBeEmptied)
{
    QWidget *w = openManage();
    click(w, u"btnAdd"_s);
    typeText(child<QLineEdit>(w, u"edtXM"_s), u"赵六"_s);
    typeText(child<QLineEdit>(w, u"edtSFZH"_s), u"ID-赵六"_s);
    auto *birth = child<DateField>(w, u"dtCSRQ"_s);
    QTest::mouseClick(birth, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), birth);
    typeText(birth, u"1980-01-01"_s);
    QTest::keyClick(birth, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), birth);
    EXPECT_EQ(birth->text(), u"1980-01-01"_s);
    click(w, u"btnEdit"_s);
    ASSERT_EQ(m_messages.lastText(), tableMessageText(24, u"保存成功"_s));
    const QString no = u"320100000001"_s;
    EXPECT_EQ(Db::fromDbDateTime(personColumn(no, u"THDX_CSRQ"_s)).date(), QDate(1980, 1, 1));

    const struct
    {
        QString typed;
        QString shown;
        QDate stored;
    } cases[] = {
        {u"19800102"_s, u"1980-01-02"_s, QDate(1980, 1, 2)},
        {u"1980.01.03"_s, u"1980-01-03"_s, QDate(1980, 1, 3)},
        {u"1980.1.4"_s, u"1980-01-04"_s, QDate(1980, 1, 4)},
        {u"1980-02-30"_s, u"1980-01-04"_s, QDate(1980, 1, 4)}, // no such day: the last date stays
        {u"1980"_s, u"1980-01-04"_s, QDate(1980, 1, 4)},
        {QString(), QString(), QDate()}, // emptied: no date
    };
    for (const auto &c : cases) {
        click(w, u"btnEdit"_s); // 修改
        QTest::mouseClick(birth, Qt::LeftButton);
        QTest::keyClick(birth, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(birth, Qt::Key_Backspace);
        typeText(birth, c.typed);
        // Clicking another box keeps what was typed.
        QTest::mouseClick(child<QLineEdit>(w, u"edtCYM"_s), Qt::LeftButton);
        EXPECT_EQ(birth->text(), c.shown) << qPrintable(c.typed);
        click(w, u"btnEdit"_s); // 保存
        EXPECT_EQ(m_messages.lastText(), tableMessageText(24, u"保存成功"_s));
        const QVariant v = personColumn(no, u"THDX_CSRQ"_s);
        if (c.stored.isValid())
            EXPECT_EQ(Db::fromDbDateTime(v).date(), c.stored) << qPrintable(c.typed);
        else
            EXPECT_TRUE(v.isNull()) << qPrintable(c.typed);
    }

    // F4 opens the calendar only while the person is edited; Enter takes its day.
    birth->setFocus();
    QTest::keyClick(birth, Qt::Key_F4);
    EXPECT_EQ(birth->findChild<QCalendarWidget *>(), nullptr);
    click(w, u"btnEdit"_s);
    birth->setFocus();
    QTest::keyClick(birth, Qt::Key_F4);
    auto *calendar = birth->findChild<QCalendarWidget *>(u"calDate"_s);
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    ASSERT_TRUE(calendar->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(birth->date(), Clock::today());
}

TEST_F(PersonWindows, DuplicateIdCardIsRefusedOnAddAndEdit)
{
    addPersons({u"张一"_s, u"李二"_s});
    QWidget *w = openManage();
    click(w, u"btnAdd"_s);
    typeText(child<QLineEdit>(w, u"edtXM"_s), u"张一一"_s);
    typeText(child<QLineEdit>(w, u"edtSFZH"_s), u"ID-张一"_s);
    click(w, u"btnEdit"_s);
    EXPECT_EQ(m_messages.lastText(), u"该身份证号人员已存在，请确认！"_s);
    EXPECT_EQ(m_manage->state(), RecordBrowserDialog::State::Insert);
    click(w, u"btnCancel"_s);

    // The second person may not take the first one's number either.
    child<QTableView>(w, u"grdList"_s)->setCurrentIndex(child<QTableView>(w, u"grdList"_s)->model()->index(1, 0));
    click(w, u"btnEdit"_s);
    child<QLineEdit>(w, u"edtSFZH"_s)->clear();
    typeText(child<QLineEdit>(w, u"edtSFZH"_s), u"ID-张一"_s);
    click(w, u"btnEdit"_s);
    EXPECT_EQ(m_messages.lastText(), u"该身份证号人员已存在，请确认！"_s);
    EXPECT_EQ(Db::scalar(m_db, u"select count(*) from RYXX where THDX_SFZM=?"_s, {u"ID-张一"_s}).toInt(), 1);
}

TEST_F(PersonWindows, OptionalDatesAreNullWhenUntickedAndEditStampsUpdateTime)
{
    addPersons({u"张一"_s});
    ASSERT_TRUE(Db::exec(m_db, u"insert into RYXX(RYBH,THDX_XM,THDX_SFZM,THDX_CSRQ,THDX_RDSJ) values(?,?,?,?,?)"_s,
                         {u"320100000002"_s, u"李二"_s, u"ID-李二"_s, Db::toDbDate(QDate(1980, 1, 2)),
                          Db::toDbDate(QDate(2005, 7, 1))}));
    Clock::setFixed(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    QWidget *w = openManage();
    auto *grid = child<QTableView>(w, u"grdList"_s);
    // Browsing a person with dates, then one without: no date is carried over.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    EXPECT_TRUE(child<QCheckBox>(w, u"chkRDSJ"_s)->isChecked());
    EXPECT_EQ(child<DateField>(w, u"dtCSRQ"_s)->date(), QDate(1980, 1, 2));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    EXPECT_FALSE(child<QCheckBox>(w, u"chkRDSJ"_s)->isChecked());
    EXPECT_EQ(child<DateField>(w, u"dtCSRQ"_s)->text().trimmed(), QString());
    click(w, u"btnEdit"_s);
    QTest::keyClick(child<QCheckBox>(w, u"chkGZSJ"_s), Qt::Key_Space);
    child<DateField>(w, u"dtGZSJ"_s)->setDate(QDate(1996, 8, 1));
    child<QLineEdit>(w, u"edtNL"_s)->setText(u"51岁"_s);
    click(w, u"btnEdit"_s);
    EXPECT_EQ(m_messages.lastText(), tableMessageText(24, u"保存成功"_s));
    const QString no = u"320100000001"_s;
    EXPECT_TRUE(personColumn(no, u"THDX_RDSJ"_s).isNull());
    EXPECT_TRUE(personColumn(no, u"THDX_CSRQ"_s).isNull());
    EXPECT_EQ(Db::fromDbDateTime(personColumn(no, u"THDX_GZSJ"_s)).date(), QDate(1996, 8, 1));
    EXPECT_EQ(personColumn(no, u"THDX_NL"_s).toString(), u"51岁"_s);
    EXPECT_EQ(Db::fromDbDateTime(personColumn(no, u"GXSJ"_s)), QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    // Shown again after the reload: work date ticked, party date not.
    EXPECT_TRUE(child<QCheckBox>(w, u"chkGZSJ"_s)->isChecked());
    EXPECT_FALSE(child<QCheckBox>(w, u"chkRDSJ"_s)->isChecked());
    EXPECT_FALSE(child<QCheckBox>(w, u"chkGZSJ"_s)->isEnabled()); // locked while browsing
}

TEST_F(PersonWindows, DeleteAsksFirst)
{
    addPersons({u"张一"_s, u"李二"_s});
    QWidget *w = openManage();
    m_messages.queueAnswer(MsgResult::Cancel);
    click(w, u"btnDelete"_s);
    // The question names the person, and 取消 is what Enter presses.
    const QString number = child<QLineEdit>(w, u"edtRYBH"_s)->text();
    EXPECT_EQ(m_messages.lastText(), u"真的要删除吗？\n人员：张一（编号："_s + number + u"）"_s);
    EXPECT_EQ(m_messages.shown().back().defaultButton, MsgDefault::Negative);
    EXPECT_EQ(column(w, u"grdList"_s, 1).size(), 2);
    m_messages.queueAnswer(MsgResult::Ok);
    click(w, u"btnDelete"_s);
    EXPECT_EQ(column(w, u"grdList"_s, 1), QStringList{u"李二"_s});
    EXPECT_EQ(Db::scalar(m_db, u"select count(*) from RYXX"_s).toInt(), 1);
}

TEST_F(PersonWindows, EnterOrSpaceOnTheRealDeleteQuestionDeletesNothing)
{
    addPersons({u"张一"_s, u"李二"_s});
    QWidget *w = openManage();
    MessageBoxSink boxes;
    ScopedMessageSink guard(&boxes);
    // Answers the next message box with a key (Space goes to the focused
    // button) or by clicking its 确定 button, and keeps its text.
    QString shown;
    const auto answerNextBox = [&shown](std::function<void(QMessageBox *)> answer) {
        onNextModal<QMessageBox>([&shown, answer](QMessageBox *box) {
            shown = box->text();
            answer(box);
            if (box->isVisible())
                box->reject();
        });
    };
    answerNextBox([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); });
    click(w, u"btnDelete"_s);
    EXPECT_TRUE(shown.startsWith(u"真的要删除吗？\n人员：张一（编号：320100"_s)) << qPrintable(shown);
    answerNextBox([](QMessageBox *box) { QTest::keyClick(box->focusWidget(), Qt::Key_Space); });
    click(w, u"btnDelete"_s);
    EXPECT_EQ(Db::scalar(m_db, u"select count(*) from RYXX"_s).toInt(), 2);

    answerNextBox([](QMessageBox *box) {
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == u"确定"_s)
                QTest::mouseClick(b, Qt::LeftButton);
        }
    });
    click(w, u"btnDelete"_s);
    EXPECT_EQ(Db::scalar(m_db, u"select count(*) from RYXX"_s).toInt(), 1);
}

TEST_F(PersonWindows, ManagementOpensFromThePickerAndItsChangesAreListed)
{
    QWidget *w = openQuery();
    EXPECT_EQ(child<QLabel>(w, u"lblResult"_s)->text(), u" 0 条匹配记录"_s);
    bool opened = false;
    onNextModal<PersonRegisterDialog>([&opened](PersonRegisterDialog *manage) {
        opened = true;
        click(manage, u"btnAdd"_s);
        typeText(child<QLineEdit>(manage, u"edtXM"_s), u"赵六"_s);
        typeText(child<QLineEdit>(manage, u"edtSFZH"_s), u"110101198001010011"_s);
        click(manage, u"btnEdit"_s);
        click(manage, u"btnExit"_s);
    });
    click(w, u"btnManage"_s);
    EXPECT_TRUE(opened);
    EXPECT_EQ(column(w, u"grdPersons"_s, 2), QStringList{u"赵六"_s});
    EXPECT_TRUE(child<QLabel>(w, u"lblResult"_s)->text().isEmpty());
}
