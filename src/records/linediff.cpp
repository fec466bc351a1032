/*
 * Turns two lists of lines into one list of kept, removed and added lines. compare sets aside what
 * both texts share at either end and works on the middle alone, by a table of subsequence lengths
 * or, above maxCells, as two blocks. Lines are only ever appended, so start, middle and end must
 * be handled in that order.
 */
#include "records/linediff.h"

#include <vector>

namespace LineDiff {

namespace {

void appendAll(QList<Line> *out, Change change, const QStringList &lines, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i)
        out->append({change, lines[i]});
}

} // namespace

QList<Line> compare(const QStringList &before, const QStringList &after, qint64 maxCells)
{
    QList<Line> out;
    // The common start and end, which an edit of a few lines leaves long.
    qsizetype start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
    qsizetype endBefore = before.size();
    qsizetype endAfter = after.size();
    // Stopping at start keeps a line from counting in both common parts: for "a" against "a", "a"
    // start is 1, endBefore stays 1, and one added line is left.
    while (endBefore > start && endAfter > start && before[endBefore - 1] == after[endAfter - 1]) {
        --endBefore;
        --endAfter;
    }
    appendAll(&out, Change::Kept, before, 0, start);

    const qsizetype n = endBefore - start;
    const qsizetype m = endAfter - start;
    if (n == 0 || m == 0 || qint64(n + 1) * qint64(m + 1) > maxCells) {
        appendAll(&out, Change::Removed, before, start, endBefore);
        appendAll(&out, Change::Added, after, start, endAfter);
    } else {
        // lcs[i][j]: the longest common subsequence of the middle's lines from
        // i (before) and j (after) on.
        const qsizetype width = m + 1;
        // The extra row and column stay 0: nothing is in common with an exhausted side. Filling
        // from the end lets the walk below run forwards.
        std::vector<quint32> lcs(size_t((n + 1) * width), 0);
        for (qsizetype i = n - 1; i >= 0; --i) {
            for (qsizetype j = m - 1; j >= 0; --j) {
                quint32 &cell = lcs[size_t(i * width + j)];
                if (before[start + i] == after[start + j])
                    cell = lcs[size_t((i + 1) * width + j + 1)] + 1;
                else
                    cell = std::max(lcs[size_t((i + 1) * width + j)], lcs[size_t(i * width + j + 1)]);
            }
        }
        qsizetype i = 0;
        qsizetype j = 0;
        while (i < n && j < m) {
            if (before[start + i] == after[start + j]) {
                out.append({Change::Kept, before[start + i]});
                ++i;
                // On a tie the removed line goes first, so "b" replaced by "x" gives removed "b",
                // then added "x".
                ++j;
            } else if (lcs[size_t((i + 1) * width + j)] >= lcs[size_t(i * width + j + 1)]) {
                out.append({Change::Removed, before[start + i]});
                ++i;
            } else {
                out.append({Change::Added, after[start + j]});
                ++j;
            }
        }
        // At most one side still has lines here.
        appendAll(&out, Change::Removed, before, start + i, endBefore);
        appendAll(&out, Change::Added, after, start + j, endAfter);
    }
    appendAll(&out, Change::Kept, before, endBefore, before.size());
    return out;
}

} // namespace LineDiff
