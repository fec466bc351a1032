#include "printing/fonttables.h"

#include <algorithm>

namespace Printing::FontTables {

namespace {

quint32 be(QByteArrayView d, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | uchar(d[at + i]);
    return v;
}

void putBe(QByteArray &out, quint32 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xff);
}

// A CFF INDEX at `at`: the number of entries and where its data begin and end.
struct Index
{
    int count = 0;
    qsizetype offSize = 0;
    qsizetype offsets = 0; // position of the offset array
    qsizetype end = 0;     // first byte after the INDEX
    bool ok = false;
};

Index readIndex(QByteArrayView d, qsizetype at)
{
    Index ix;
    if (at < 0 || at + 2 > d.size())
        return ix;
    ix.count = int(be(d, at, 2));
    if (ix.count == 0) {
        ix.end = at + 2;
        ix.ok = true;
        return ix;
    }
    if (at + 3 > d.size())
        return ix;
    ix.offSize = uchar(d[at + 2]);
    if (ix.offSize < 1 || ix.offSize > 4)
        return ix;
    ix.offsets = at + 3;
    const qsizetype arrayEnd = ix.offsets + (ix.count + 1) * ix.offSize;
    if (arrayEnd > d.size())
        return ix;
    const qsizetype last = be(d, ix.offsets + ix.count * ix.offSize, int(ix.offSize));
    ix.end = arrayEnd - 1 + last;
    ix.ok = ix.end <= d.size();
    return ix;
}

// Entry i of an INDEX as [from, to).
QPair<qsizetype, qsizetype> indexEntry(QByteArrayView d, const Index &ix, int i)
{
    const qsizetype base = ix.offsets + (ix.count + 1) * ix.offSize - 1;
    const qsizetype from = base + be(d, ix.offsets + i * ix.offSize, int(ix.offSize));
    const qsizetype to = base + be(d, ix.offsets + (i + 1) * ix.offSize, int(ix.offSize));
    return {from, to};
}

struct TopDict
{
    qint64 charset = 0;
    qint64 charStrings = -1;
    bool cidKeyed = false;
};

std::optional<TopDict> readTopDict(QByteArrayView d, qsizetype from, qsizetype to)
{
    TopDict top;
    QList<qint64> operands;
    qsizetype p = from;
    while (p < to) {
        const uchar b = uchar(d[p]);
        if (b <= 21) {
            int op = b;
            ++p;
            if (b == 12) {
                if (p >= to)
                    return std::nullopt;
                op = 1200 + uchar(d[p++]);
            }
            if (op == 15 && !operands.isEmpty())
                top.charset = operands.last();
            else if (op == 17 && !operands.isEmpty())
                top.charStrings = operands.last();
            else if (op == 1230)
                top.cidKeyed = true;
            operands.clear();
        } else if (b == 28) {
            if (p + 3 > to)
                return std::nullopt;
            operands << qint16(be(d, p + 1, 2));
            p += 3;
        } else if (b == 29) {
            if (p + 5 > to)
                return std::nullopt;
            operands << qint32(be(d, p + 1, 4));
            p += 5;
        } else if (b == 30) { // real number: nibbles up to 0xf
            ++p;
            while (p < to && (uchar(d[p]) & 0x0f) != 0x0f && (uchar(d[p]) >> 4) != 0x0f)
                ++p;
            ++p;
            operands << 0;
        } else if (b >= 32 && b <= 246) {
            operands << int(b) - 139;
            ++p;
        } else if (b >= 247 && b <= 250) {
            if (p + 2 > to)
                return std::nullopt;
            operands << (int(b) - 247) * 256 + uchar(d[p + 1]) + 108;
            p += 2;
        } else if (b >= 251 && b <= 254) {
            if (p + 2 > to)
                return std::nullopt;
            operands << -(int(b) - 251) * 256 - uchar(d[p + 1]) - 108;
            p += 2;
        } else {
            return std::nullopt;
        }
    }
    return top;
}

} // namespace

QByteArray assembleSfnt(const QList<QPair<QByteArray, QByteArray>> &input, bool cff)
{
    QList<QPair<QByteArray, QByteArray>> tables;
    for (const auto &t : input)
        if (t.first.size() == 4 && !t.second.isEmpty())
            tables << t;
    std::sort(tables.begin(), tables.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const int n = int(tables.size());
    int power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    putBe(out, cff ? 0x4F54544Fu : 0x00010000u, 4);
    putBe(out, quint32(n), 2);
    putBe(out, quint32(power * 16), 2);
    putBe(out, quint32(log2), 2);
    putBe(out, quint32(n * 16 - power * 16), 2);
    qsizetype offset = 12 + 16 * n;
    for (const auto &t : tables) {
        out += t.first;
        putBe(out, 0, 4); // checksums: read by nobody here, the subsetter writes its own
        putBe(out, quint32(offset), 4);
        putBe(out, quint32(t.second.size()), 4);
        offset += (t.second.size() + 3) & ~qsizetype(3);
    }
    for (const auto &t : tables) {
        out += t.second;
        out.append((4 - t.second.size() % 4) % 4, '\0');
    }
    return out;
}

QList<quint16> cffGlyphCids(QByteArrayView d)
{
    if (d.size() < 4)
        return {};
    const Index names = readIndex(d, uchar(d[2]));
    if (!names.ok)
        return {};
    const Index tops = readIndex(d, names.end);
    if (!tops.ok || tops.count < 1)
        return {};
    const auto [from, to] = indexEntry(d, tops, 0);
    if (from < 0 || to > d.size() || from > to)
        return {};
    const auto top = readTopDict(d, from, to);
    if (!top || !top->cidKeyed || top->charset <= 2 || top->charStrings < 0)
        return {};
    const Index charStrings = readIndex(d, top->charStrings);
    if (!charStrings.ok || charStrings.count < 1)
        return {};
    const int glyphs = charStrings.count;
    QList<quint16> cids(glyphs, 0);
    qsizetype p = top->charset;
    if (p >= d.size())
        return {};
    const uchar format = uchar(d[p++]);
    int gid = 1;
    if (format == 0) {
        for (; gid < glyphs; ++gid, p += 2) {
            if (p + 2 > d.size())
                return {};
            cids[gid] = quint16(be(d, p, 2));
        }
    } else if (format == 1 || format == 2) {
        const int leftBytes = format == 1 ? 1 : 2;
        while (gid < glyphs) {
            if (p + 2 + leftBytes > d.size())
                return {};
            const quint32 first = be(d, p, 2);
            const quint32 left = be(d, p + 2, leftBytes);
            p += 2 + leftBytes;
            for (quint32 k = 0; k <= left && gid < glyphs; ++k)
                cids[gid++] = quint16(first + k);
        }
    } else {
        return {};
    }
    return cids;
}

std::optional<Head> readHead(QByteArrayView d)
{
    if (d.size() < 54)
        return std::nullopt;
    Head h;
    h.unitsPerEm = int(be(d, 18, 2));
    h.xMin = qint16(be(d, 36, 2));
    h.yMin = qint16(be(d, 38, 2));
    h.xMax = qint16(be(d, 40, 2));
    h.yMax = qint16(be(d, 42, 2));
    if (h.unitsPerEm < 16 || h.unitsPerEm > 16384)
        return std::nullopt;
    return h;
}

int weightClass(const QRawFont &raw)
{
    const QByteArray os2 = raw.fontTable("OS/2");
    return os2.size() >= 6 ? int(be(os2, 4, 2)) : 400;
}

std::optional<QPair<quint32, quint32>> tableLocation(QByteArrayView d, QByteArrayView tag)
{
    if (d.size() < 12 || tag.size() != 4)
        return std::nullopt;
    const int count = int(be(d, 4, 2));
    for (int i = 0; i < count; ++i) {
        const qsizetype rec = 12 + 16 * qsizetype(i);
        if (rec + 16 > d.size())
            return std::nullopt;
        if (d.sliced(rec, 4) == tag)
            return QPair<quint32, quint32>(be(d, rec + 8, 4), be(d, rec + 12, 4));
    }
    return std::nullopt;
}

bool boldWithLighterWeight(QByteArrayView os2)
{
    if (os2.size() < 64)
        return false;
    const bool boldBit = (be(os2, 62, 2) & 0x20) != 0; // fsSelection BOLD
    return boldBit && be(os2, 4, 2) < 600;
}

bool setWeightClass(QByteArray &file, int weight)
{
    const auto os2 = tableLocation(file, "OS/2");
    if (!os2 || os2->second < 6 || qsizetype(os2->first) + 6 > file.size())
        return false;
    file[qsizetype(os2->first) + 4] = char((weight >> 8) & 0xff);
    file[qsizetype(os2->first) + 5] = char(weight & 0xff);
    return true;
}

QString postScriptName(QByteArrayView d)
{
    if (d.size() < 6)
        return {};
    const int count = int(be(d, 2, 2));
    const qsizetype strings = be(d, 4, 2);
    for (int i = 0; i < count; ++i) {
        const qsizetype rec = 6 + 12 * i;
        if (rec + 12 > d.size())
            break;
        const quint32 platform = be(d, rec, 2);
        const quint32 nameId = be(d, rec + 6, 2);
        const qsizetype length = be(d, rec + 8, 2);
        const qsizetype offset = strings + be(d, rec + 10, 2);
        if (nameId != 6 || offset + length > d.size())
            continue;
        QString name;
        if (platform == 3 || platform == 0) { // UTF-16BE
            for (qsizetype k = 0; k + 1 < length; k += 2)
                name += QChar(char16_t(be(d, offset + k, 2)));
        } else {
            name = QString::fromLatin1(d.data() + offset, length);
        }
        if (!name.isEmpty())
            return name;
    }
    return {};
}

} // namespace Printing::FontTables
