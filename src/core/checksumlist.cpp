/*
 * Splits a checksum text into pairs of path and digest, stopping at the first line that does not
 * fit.
 */
#include "core/checksumlist.h"

namespace ChecksumList {

bool parse(const QByteArray &text, QList<QPair<QString, QString>> *entries)
{
    entries->clear();
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype gap = line.indexOf("  ");
        // Entries from earlier lines stay in the list on failure.
        if (gap != 64 || line.size() <= gap + 2)
            return false;
        entries->append({QString::fromUtf8(line.mid(gap + 2)), QString::fromLatin1(line.left(gap)).toLower()});
    }
    return true;
}

} // namespace ChecksumList
