#include "core/dateinput.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(DateInput, TheUsualWrittenFormsAreDatesAndNothingElseIs)
{
    const struct
    {
        QString typed;
        QDate date;
    } cases[] = {
        {u"1980-01-01"_s, QDate(1980, 1, 1)},
        {u"19800101"_s, QDate(1980, 1, 1)},
        {u"1980.01.01"_s, QDate(1980, 1, 1)},
        {u"1980/12/31"_s, QDate(1980, 12, 31)},
        {u"1980-1-2"_s, QDate(1980, 1, 2)},
        {u" 2024.2.29 "_s, QDate(2024, 2, 29)},
        {u"2023.2.29"_s, QDate()},  // no such day
        {u"1980-13-01"_s, QDate()}, // no such month
        {u"1980-01.01"_s, QDate()}, // mixed separators
        {u"198001"_s, QDate()},
        {u"1980010"_s, QDate()},
        {u"1980-001-01"_s, QDate()},
        {u"0980-01-01"_s, QDate()}, // a slip, not a date of a record
        {u"80-01-01"_s, QDate()},
        {QString(), QDate()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseTypedDate(c.typed).toString(Qt::ISODate), c.date.toString(Qt::ISODate)) << qPrintable(c.typed);
}
