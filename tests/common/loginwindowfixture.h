#pragma once

#include "findchild.h"
#include "testhome.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/passwordhash.h"
#include "core/serverdatabase.h"

#include <QDateTime>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

// A program folder with a new database holding the administrator (password
// "907318"), an active user "zhang" (password "Pass1") and a disabled user
// "li", and the clock set.
class LoginFixture : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        QString error;
        ASSERT_TRUE(ensureSessionDatabase(*m_session, nullptr, &error)) << error.toStdString();
        addUser(QStringLiteral("zhang"), QStringLiteral("张三"), QStringLiteral("Pass1"), 1);
        addUser(QStringLiteral("li"), QStringLiteral("李四"), QStringLiteral("pw"), 0);
        Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(9, 30, 15)));
    }

    void TearDown() override
    {
        Db::closeConnection(QStringLiteral("fixture"));
        TestHome::TearDown();
    }

    // A connection of the test's own on the program's database.
    QSqlDatabase raw()
    {
        const QString name = QStringLiteral("fixture");
        if (!QSqlDatabase::contains(name)) {
            QString error;
            EXPECT_TRUE(Db::openConnection(name, sessionDatabaseSettings(*m_session), &error)) << error.toStdString();
        }
        return QSqlDatabase::database(name, false);
    }
    void closeRaw() { Db::closeConnection(QStringLiteral("fixture")); }

    void addUser(const QString &no, const QString &name, const QString &password, int active)
    {
        ASSERT_TRUE(Db::exec(raw(), QStringLiteral("insert into sysuser(YHBH,YHMC,YHMM,SFYX) values(?,?,?,?)"),
                             {no, name, hashPassword(password), active}));
        closeRaw();
    }

    int logRows()
    {
        const int n = Db::scalar(raw(), QStringLiteral("select count(*) from sysLog")).toInt();
        closeRaw();
        return n;
    }

    // Replaces the text of an edit box as a user does: select all, type.
    static void retype(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
};
