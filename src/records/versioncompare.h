#pragma once

#include "core/transcript.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a window shows when it sets a kept version of a transcript beside
// another: the caption of each stored field and the particulars that differ.
namespace VersionCompare {

// The caption of a thxx column as the editor labels it ("笔录名称" for ajmc);
// the column itself for one that has none.
QString caption(const QString &column);
// The captions of columns joined by "、".
QString captions(const QStringList &columns);

struct Difference
{
    QString column;
    QString caption;
    QString before; // as shown: dates "yyyy-MM-dd", times "yyyy-MM-dd HH:mm"
    QString after;
};

// The particulars (every field but the body, its lock and the owner) whose
// shown values differ, in the order of the field table.
QList<Difference> particulars(const Transcript &before, const Transcript &after);

} // namespace VersionCompare
