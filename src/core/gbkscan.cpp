#include "core/gbkscan.h"

#include "core/bytevectors.h"
#include "core/gbkcodec.h"

#include <QByteArray>

#include <bit>
#include <cstring>

namespace Gbk {

namespace {

// The pairs that GBK lacks lie under few lead bytes: A1..AF, D7 and F8..FE
// (besides 0x80 and 0xFF, which lead none). Under every other lead byte each
// trail byte 0x40..0x7E and 0x80..0xFE makes a pair, and so does every trail
// from 0xA1 up under A1 and A3 (the common punctuation). Checked against the
// table before the checks by block rely on it.
bool suspectLead(int lead)
{
    return lead == 0x80 || (lead >= 0xA1 && lead <= 0xAF) || lead == 0xD7 || lead >= 0xF8;
}

bool badTrail(int trail)
{
    return trail < 0x40 || trail == 0x7F || trail == 0xFF;
}

bool leadsAsAssumed()
{
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const bool shortcut = (lead == 0xA1 || lead == 0xA3) && trail >= 0xA1;
            if (!badTrail(trail) && (!suspectLead(lead) || shortcut) &&
                pairCharacter(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)) == 0)
                return false;
        }
    }
    return true;
}

bool pairKnown(const unsigned char *p, const unsigned char *end)
{
    return p + 1 < end && pairCharacter(p[0], p[1]) != 0;
}

// Walks the bytes character by character.
bool plainPairsByCharacter(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
        } else {
            if (!pairKnown(p, end))
                return false;
            p += 2;
        }
    }
    return true;
}

// The classes of 64 bytes, one bit per byte.
struct BlockBits
{
    quint64 high = 0, trailBad = 0, leadSuspect = 0, punctuation = 0, fromA1 = 0;
};

// The classes of the 64 bytes at p, Ops::width at a time.
template <typename Ops> [[gnu::always_inline]] inline BlockBits classify(const unsigned char *p)
{
    using namespace ByteVectors;
    BlockBits b;
    for (int k = 0; k < 64 / Ops::width; ++k) {
        const auto x = Ops::load(p + Ops::width * k);
        const int shift = Ops::width * k;
        b.high |= quint64(Ops::bits(x)) << shift;
        const auto trailBad =
            Ops::either(Ops::either(within<Ops>(x, 0x00, 0x3F), equalTo<Ops>(x, 0x7F)), equalTo<Ops>(x, 0xFF));
        b.trailBad |= quint64(Ops::bits(trailBad)) << shift;
        const auto leadSuspect = Ops::either(Ops::either(equalTo<Ops>(x, 0x80), within<Ops>(x, 0xA1, 0xAF)),
                                             Ops::either(equalTo<Ops>(x, 0xD7), within<Ops>(x, 0xF8, 0xFF)));
        b.leadSuspect |= quint64(Ops::bits(leadSuspect)) << shift;
        const auto punctuation = equalTo<Ops>(Ops::either(x, Ops::splat(0x02)), 0xA3); // A1 or A3
        b.punctuation |= quint64(Ops::bits(punctuation)) << shift;
        b.fromA1 |= quint64(Ops::bits(within<Ops>(x, 0xA1, 0xFF))) << shift;
    }
    return b;
}

// Checks 64 bytes at a time: which of the bytes from 0x80 up lead a pair
// follows from the parity of their place in each run of such bytes (carry:
// the block before ended on a lead byte).
template <typename Ops>
[[gnu::always_inline]] inline bool plainPairsByBlock(const unsigned char *begin, const unsigned char *end)
{
    constexpr quint64 even = 0x5555555555555555ULL;
    quint64 carry = 0;
    unsigned char last[64];
    for (const unsigned char *p = begin; p < end; p += 64) {
        const unsigned char *block = p;
        if (end - p < 64) {
            std::memset(last, 0, sizeof last); // ASCII, and no trail: a lead before it fails
            std::memcpy(last, p, static_cast<size_t>(end - p));
            block = last;
        }
        const BlockBits b = classify<Ops>(block);
        if (b.high == 0 && carry == 0)
            continue;
        const quint64 runs = b.high & ~carry;
        const quint64 starts = runs & ~(runs << 1);
        const quint64 oddRuns = (runs + (starts & even)) & runs;
        const quint64 leads = ((runs ^ oddRuns) & even) | (oddRuns & ~even);
        const quint64 trails = (leads << 1) | carry;
        carry = leads >> 63;
        if (trails & b.trailBad)
            return false;
        for (quint64 check = leads & b.leadSuspect & ~(b.punctuation & (b.fromA1 >> 1)); check; check &= check - 1) {
            const unsigned char *stop = block == last ? last + (end - p) : end;
            if (!pairKnown(block + std::countr_zero(check), stop))
                return false;
        }
    }
    return carry == 0;
}

#ifdef QINDRAL_HAVE_AVX2
QINDRAL_AVX2_FUNCTION bool plainPairsAvx2(const unsigned char *begin, const unsigned char *end)
{
    return plainPairsByBlock<ByteVectors::Avx2>(begin, end);
}
#endif

} // namespace

bool isPlainPairs(const char *data, qsizetype size)
{
    if (!hasPairTable() || detectEncoding(QByteArray::fromRawData(data, size)) != Encoding::Gbk)
        return false;
    const auto *begin = reinterpret_cast<const unsigned char *>(data);
    static const bool byBlock = leadsAsAssumed();
    if (!byBlock)
        return plainPairsByCharacter(begin, begin + size);
#ifdef QINDRAL_HAVE_AVX2
    if (ByteVectors::hasAvx2())
        return plainPairsAvx2(begin, begin + size);
#endif
#ifdef __SSE2__
    return plainPairsByBlock<ByteVectors::Sse2>(begin, begin + size);
#else
    return plainPairsByCharacter(begin, begin + size);
#endif
}

bool startsCharacter(const char *data, qsizetype at, qsizetype known)
{
    qsizetype from = at;
    while (from - known >= 8) {
        quint64 word;
        std::memcpy(&word, data + from - 8, sizeof word);
        const quint64 low = ~word & 0x8080808080808080ULL;
        if (low != 0) {
            // The last byte below 0x80 among the eight ends the run.
            from -= std::countl_zero(low) / 8;
            return (at - from) % 2 == 0;
        }
        from -= 8;
    }
    while (from > known && static_cast<unsigned char>(data[from - 1]) >= 0x80)
        --from;
    return (at - from) % 2 == 0;
}

} // namespace Gbk
