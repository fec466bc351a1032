#include "subjects/persons.h"

#include "core/clock.h"
#include "core/database.h"
#include "testhome.h"

#include <QSet>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PersonNumber, NextNumberIsHighestCounterPlusOneInSixDigits)
{
    struct Case
    {
        QStringList existing;
        QString next;
    };
    const QList<Case> cases{
        {{}, u"P000001"_s},
        {{u"P000001"_s}, u"P000002"_s},
        {{u"P000001"_s, u"P000007"_s, u"P000003"_s}, u"P000008"_s}, // gaps are not refilled
        {{u"P000001"_s, u"P2"_s}, u"P000003"_s},                    // older number without zeros
        {{u"P000009"_s, u"P10"_s}, u"P000011"_s},                   // numeric, not text order
        {{u"P000004 "_s}, u"P000005"_s},
        {{u"P3000001"_s, u"Pabc"_s, u"Q000050"_s, u"P"_s}, u"P000001"_s}, // not counters of P
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(nextPersonNumber(u"P"_s, c.existing, &error), c.next) << qPrintable(c.existing.join(u','));
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST(PersonNumber, OverflowIsAnError)
{
    QString error;
    EXPECT_EQ(nextPersonNumber(u"3201"_s, {u"3201999998"_s}, &error), u"3201999999"_s);
    EXPECT_TRUE(nextPersonNumber(u"3201"_s, {u"3201999999"_s}, &error).isEmpty());
    EXPECT_TRUE(error.contains(u"999999"_s)) << qPrintable(error);
}

class PersonsDb : public DatabaseTestHome
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseTestHome::SetUp());
        m_db = m_session->database();
        ASSERT_TRUE(m_db.isOpen());
    }
    PersonRecord person(const QString &name, const QString &idCard) const
    {
        PersonRecord p;
        p.xm = name;
        p.sfzm = idCard;
        p.xb = u"男"_s;
        p.csrq = QDate(1975, 3, 9);
        return p;
    }
    bool insert(PersonRecord &p, const QString &adminNo = u"320100"_s)
    {
        Transaction tx(m_db);
        QString error;
        const bool ok = insertPerson(tx.database(), adminNo, p, &error) && tx.commit(&error);
        EXPECT_TRUE(ok) << qPrintable(error);
        return ok;
    }
    QSqlDatabase m_db;
};

TEST_F(PersonsDb, ConsecutiveInsertsGetConsecutiveNumbers)
{
    // The third and later persons used to collide with the second.
    QStringList numbers;
    for (int i = 0; i < 12; ++i) {
        PersonRecord p = person(u"人%1"_s.arg(i), u"ID%1"_s.arg(i));
        ASSERT_TRUE(insert(p));
        numbers.append(p.rybh);
    }
    EXPECT_EQ(numbers.first(), u"320100000001"_s);
    EXPECT_EQ(numbers[2], u"320100000003"_s);
    EXPECT_EQ(numbers.last(), u"320100000012"_s);
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size());
}

TEST_F(PersonsDb, OldShortNumbersAndOtherPrefixesInTheTable)
{
    ASSERT_TRUE(Db::exec(m_db, u"insert into RYXX(RYBH,THDX_XM) values(?,?),(?,?),(?,?)"_s,
                         {u"3201000001"_s, u"甲"_s, u"32012"_s, u"乙"_s, u"3201X000009"_s, u"丙"_s}));
    PersonRecord p = person(u"丁"_s, u"D1"_s);
    ASSERT_TRUE(insert(p, u"3201"_s));
    EXPECT_EQ(p.rybh, u"3201000003"_s);
    // A prefix with LIKE wildcards matches only itself.
    PersonRecord q = person(u"戊"_s, u"D2"_s);
    ASSERT_TRUE(insert(q, u"32_1"_s));
    EXPECT_EQ(q.rybh, u"32_1000001"_s);
}

TEST_F(PersonsDb, OverflowRefusesTheInsertAndWritesNothing)
{
    ASSERT_TRUE(Db::exec(m_db, u"insert into RYXX(RYBH,THDX_XM) values(?,?)"_s, {u"9999999"_s, u"满"_s}));
    PersonRecord p = person(u"新"_s, u"N1"_s);
    Transaction tx(m_db);
    QString error;
    EXPECT_FALSE(insertPerson(tx.database(), u"9"_s, p, &error));
    EXPECT_FALSE(error.isEmpty());
    tx.rollback();
    bool ok = false;
    EXPECT_EQ(Db::scalar(m_db, u"select count(*) from RYXX"_s, {}, &ok).toInt(), 1);
}

TEST_F(PersonsDb, UpsertUpdatesThePersonWithTheSameIdCard)
{
    Clock::setFixed(QDateTime(QDate(2026, 5, 1), QTime(9, 30)));
    PersonRecord first = person(u"张三"_s, u"320102197503090012"_s);
    first.rdsj = QDate(2001, 7, 1);
    {
        Transaction tx(m_db);
        ASSERT_TRUE(upsertPerson(tx.database(), u"3201"_s, first));
        ASSERT_TRUE(tx.commit());
    }
    PersonRecord again = person(u"张三丰"_s, u"320102197503090012"_s); // party date now unknown
    {
        Transaction tx(m_db);
        ASSERT_TRUE(upsertPerson(tx.database(), u"3201"_s, again));
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(again.rybh, first.rybh);
    bool ok = false;
    EXPECT_EQ(Db::scalar(m_db, u"select count(*) from RYXX"_s, {}, &ok).toInt(), 1);
    PersonRecord stored;
    bool found = false;
    ASSERT_TRUE(findPersonByNumber(m_db, first.rybh, &stored, &found));
    ASSERT_TRUE(found);
    EXPECT_EQ(stored.xm, u"张三丰"_s);
    EXPECT_EQ(stored.csrq, QDate(1975, 3, 9));
    EXPECT_FALSE(stored.rdsj.isValid());
    EXPECT_TRUE(Db::scalar(m_db, u"select THDX_RDSJ from RYXX"_s).isNull());
    EXPECT_EQ(Db::fromDbDateTime(Db::scalar(m_db, u"select GXSJ from RYXX"_s)),
              QDateTime(QDate(2026, 5, 1), QTime(9, 30)));
}

TEST_F(PersonsDb, QueryIsNewestFirstLimitedAndMatchesLiterally)
{
    const QStringList names{u"张一"_s, u"李二"_s,   u"张三"_s,   u"张四"_s,    u"张五"_s, u"张六"_s,
                            u"张七"_s, u"王100%"_s, u"王1000"_s, u"O'Brien"_s, u"a_b"_s,  u"axb"_s};
    for (int i = 0; i < names.size(); ++i) {
        PersonRecord p = person(names[i], u"ID%1"_s.arg(i));
        ASSERT_TRUE(insert(p));
    }
    const auto namesOf = [&](const PersonQuery &q) {
        QList<PersonRecord> rows;
        QString error;
        EXPECT_TRUE(queryPersons(m_db, q, &rows, &error)) << qPrintable(error);
        QStringList out;
        for (const auto &r : rows)
            out.append(r.xm);
        return out;
    };
    EXPECT_EQ(namesOf({u"张"_s, {}, {}, 5}), (QStringList{u"张七"_s, u"张六"_s, u"张五"_s, u"张四"_s, u"张三"_s}));
    EXPECT_EQ(namesOf({u"100%"_s, {}, {}, 20}), QStringList{u"王100%"_s});
    EXPECT_EQ(namesOf({u"a_b"_s, {}, {}, 20}), QStringList{u"a_b"_s});
    EXPECT_EQ(namesOf({u"O'B"_s, {}, {}, 20}), QStringList{u"O'Brien"_s});
    EXPECT_EQ(namesOf({u"张"_s, u"ID0"_s, {}, 20}), QStringList{u"张一"_s});
    EXPECT_EQ(namesOf({{}, {}, {}, 20}).size(), 12);
}
