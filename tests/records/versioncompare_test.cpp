// Comparing a kept version of a transcript with another: the line difference
// of the bodies and the particulars that differ.
#include "records/linediff.h"
#include "records/versioncompare.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using LineDiff::Change;

namespace {

// A difference written as lines "  kept", "- removed", "+ added".
QStringList marked(const QList<LineDiff::Line> &lines)
{
    QStringList out;
    for (const LineDiff::Line &l : lines)
        out << (l.change == Change::Kept ? u"  "_s : l.change == Change::Removed ? u"- "_s : u"+ "_s) + l.text;
    return out;
}

QStringList split(const QString &s)
{
    return s.isEmpty() ? QStringList() : s.split(u'|');
}

} // namespace

TEST(LineDiff, MarksRemovedAndAddedLines)
{
    struct Case
    {
        QString before, after;
        QStringList expected;
    };
    const Case cases[] = {
        // One sentence changed: removed where it stood, then the new one.
        {u"问：姓名？|答：张三。|问：单位？|答：财政局。"_s,
         u"问：姓名？|答：张三。|问：单位？|答：审计局。"_s,
         {u"  问：姓名？"_s, u"  答：张三。"_s, u"  问：单位？"_s, u"- 答：财政局。"_s, u"+ 答：审计局。"_s}},
        {u"a|b|c"_s, u"a|b|c"_s, {u"  a"_s, u"  b"_s, u"  c"_s}},
        {QString(), u"a|b"_s, {u"+ a"_s, u"+ b"_s}},
        {u"a|b"_s, QString(), {u"- a"_s, u"- b"_s}},
        // A line put in and one taken out elsewhere keep everything between.
        {u"a|b|c|d"_s, u"a|x|b|c"_s, {u"  a"_s, u"+ x"_s, u"  b"_s, u"  c"_s, u"- d"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before.toStdString() + " -> " + c.after.toStdString());
        const auto lines = LineDiff::compare(split(c.before), split(c.after));
        EXPECT_EQ(marked(lines), c.expected);
    }
    // Repeated lines: as many kept as can be (three of x|a|x|b|x and a|x|x|b).
    qsizetype kept = 0;
    for (const LineDiff::Line &l : LineDiff::compare(split(u"x|a|x|b|x"_s), split(u"a|x|x|b"_s)))
        kept += l.change == Change::Kept;
    EXPECT_EQ(kept, 3);
}

TEST(LineDiff, ResultHoldsEveryLineOfBothSidesAlsoPastTheBound)
{
    QStringList before, after;
    for (int i = 0; i < 300; ++i) {
        before << u"问：第%1问"_s.arg(i);
        after << (i % 7 == 0 ? u"答：改过的第%1行"_s.arg(i) : u"问：第%1问"_s.arg(i));
    }
    for (qint64 bound : {qint64(16'000'000), qint64(100)}) {
        SCOPED_TRACE(bound);
        QStringList kept, removed, added;
        for (const LineDiff::Line &l : LineDiff::compare(before, after, bound)) {
            if (l.change != Change::Added)
                removed << l.text; // before's lines, in order
            if (l.change != Change::Removed)
                added << l.text; // after's lines, in order
            if (l.change == Change::Kept)
                kept << l.text;
        }
        EXPECT_EQ(removed, before);
        EXPECT_EQ(added, after);
        if (bound > 100)
            EXPECT_EQ(kept.size(), 300 - 43); // all but the changed lines
        else
            EXPECT_EQ(kept.size(), 5); // only the common end (the first line differs)
    }
}

TEST(VersionCompare, ParticularsThatDifferWithTheirCaptions)
{
    Transcript a;
    a.title = u"关于与张三核实情况的笔录"_s;
    a.place = u"谈话室"_s;
    a.start = QDateTime(QDate(2026, 3, 9), QTime(9, 5));
    a.subject.partyDate = QDate(1970, 7, 1);
    a.paragraphs = {u"问：甲"_s};
    Transcript b = a;
    b.place = u"第二谈话室"_s;
    b.start = QDateTime(QDate(2026, 3, 9), QTime(9, 30));
    b.subject.partyDate.reset();
    b.paragraphs = {u"问：乙"_s}; // the body is compared line by line, not here
    const auto diff = VersionCompare::particulars(a, b);
    ASSERT_EQ(diff.size(), 3);
    EXPECT_EQ(diff[0].caption, u"开始时间"_s);
    EXPECT_EQ(diff[0].before, u"2026-03-09 09:05"_s);
    EXPECT_EQ(diff[0].after, u"2026-03-09 09:30"_s);
    EXPECT_EQ(diff[1].caption, u"谈话地点"_s);
    EXPECT_EQ(diff[2].caption, u"入党时间"_s);
    EXPECT_EQ(diff[2].after, QString());
    EXPECT_EQ(VersionCompare::captions({u"ajmc"_s, u"thnr"_s, u"thdx_rdsj"_s}), u"笔录名称、谈话内容、入党时间"_s);
}
