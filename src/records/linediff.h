#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A line-by-line difference of two texts: the lines of the one kept, removed
// and added in the order that turns the first into the second, with as many
// lines kept as can be (a longest common subsequence).
namespace LineDiff {

enum class Change { Kept, Removed, Added };

struct Line
{
    Change change = Change::Kept;
    QString text;

    friend bool operator==(const Line &, const Line &) = default;
};

// Every line of before and of after once: the kept ones in both orders, the
// removed ones where they stood in before, the added ones where they stand in
// after (a removed line before the added ones that replace it). Equal texts
// give only kept lines; an empty side gives only added or removed ones.
// Where the lines that differ are very many on both sides (more than
// maxCells pairs to compare after the common start and end are set aside),
// that middle is given as removed and then added, so that the time and
// memory stay bounded.
QList<Line> compare(const QStringList &before, const QStringList &after, qint64 maxCells = 16'000'000);

} // namespace LineDiff
