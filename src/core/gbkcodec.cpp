#include "core/gbkcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Gbk {
namespace {

// One conversion descriptor per direction and thread, opened on first use.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    iconv_t handle()
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // reset shift state
        return m_cd;
    }
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

private:
    iconv_t m_cd;
};

int utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Runs the whole input through the converter. At an input sequence the target
// cannot take, `replacement` is written and `skip(in, left)` input bytes are
// passed over, so that bad input never stops the conversion.
QByteArray convert(Converter &conv, const QByteArray &input, qsizetype sizeHint, const QByteArray &replacement,
                   size_t (*skip)(const char *in, size_t left), int *replaced = nullptr)
{
    iconv_t cd = conv.handle();
    QByteArray out;
    out.resize(sizeHint + 16);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char *outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    auto grow = [&](qsizetype by) {
        const qsizetype used = outPtr - out.data();
        out.resize(out.size() + by);
        outPtr = out.data() + used;
        outLeft = static_cast<size_t>(out.size() - used);
    };
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            grow(out.size());
            continue;
        }
        if (outLeft < static_cast<size_t>(replacement.size()))
            grow(64);
        if (replaced)
            ++*replaced;
        memcpy(outPtr, replacement.constData(), static_cast<size_t>(replacement.size()));
        outPtr += replacement.size();
        outLeft -= static_cast<size_t>(replacement.size());
        const size_t n = std::min(skip(in, inLeft), inLeft);
        in += n;
        inLeft -= n;
        cd = conv.handle();
    }
    out.truncate(outPtr - out.data());
    return out;
}

// Every GBK byte pair (lead 0x81..0xFE, trail 0x40..0xFE) as the strict
// converter reads it, or 0 where it reads none; built once from the converter
// itself, so that a table lookup gives what a conversion would.
class PairTable
{
public:
    PairTable()
    {
        Converter strict("UTF-16LE", "GBK");
        if (!strict.valid())
            return;
        // The pairs of a lead byte go through the converter a run at a time
        // (the trail bytes below 0x7F, and those above it); a run the
        // converter does not read as one unit per pair is read pair by pair.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            if (!readRun(strict, lead, 0x40, 0x7E))
                readPairs(strict, lead, 0x40, 0x7E);
            readPairs(strict, lead, 0x7F, 0x7F);
            if (!readRun(strict, lead, 0x80, 0xFE))
                readPairs(strict, lead, 0x80, 0xFE);
        }
        m_ready = true;
    }
    bool ready() const { return m_ready; }
    char16_t unit(unsigned char lead, unsigned char trail) const { return m_units[index(lead, trail)]; }

private:
    static char16_t unitAt(const char *le)
    {
        return static_cast<char16_t>(static_cast<unsigned char>(le[0]) | (static_cast<unsigned char>(le[1]) << 8));
    }

    // The pairs lead+first..lead+last in one conversion; false, with nothing
    // set, unless each gave one unit.
    bool readRun(Converter &conv, int lead, int first, int last)
    {
        const int n = last - first + 1;
        char in[2 * 256];
        char out[2 * 256 + 8];
        for (int i = 0; i < n; ++i) {
            in[2 * i] = static_cast<char>(lead);
            in[2 * i + 1] = static_cast<char>(first + i);
        }
        char *inPtr = in;
        char *outPtr = out;
        size_t inLeft = size_t(2 * n);
        size_t outLeft = sizeof out;
        iconv_t cd = conv.handle();
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
            sizeof out - outLeft != size_t(2 * n))
            return false;
        for (int i = 0; i < n; ++i)
            m_units[index(lead, first + i)] = unitAt(out + 2 * i);
        return true;
    }

    void readPairs(Converter &conv, int lead, int first, int last)
    {
        for (int trail = first; trail <= last; ++trail) {
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            char out[8] = {};
            char *inPtr = in;
            char *outPtr = out;
            size_t inLeft = 2;
            size_t outLeft = sizeof out;
            iconv_t cd = conv.handle();
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
                sizeof out - outLeft != 2)
                continue;
            m_units[index(lead, trail)] = unitAt(out);
        }
    }

    // Indexed by both bytes, lead first: 0 for every pair GBK has no character
    // for, so that one lookup checks and reads a pair.
    static int index(int lead, int trail) { return lead << 8 | trail; }
    char16_t m_units[0x10000] = {};
    bool m_ready = false;
};

const PairTable &pairTable()
{
    static const PairTable table;
    return table;
}

// The character of the GBK pair at p (lead byte >= 0x80), or 0 where the
// bytes there are no pair the table reads.
inline char16_t pairAt(const PairTable &table, const unsigned char *p, const unsigned char *end)
{
    return p + 1 == end ? 0 : table.unit(*p, p[1]);
}

// Reads bytes that are ASCII and GBK pairs throughout by table; false (and
// nothing decided) at the first byte that is neither, so the converter reads
// the whole text then.
bool decodeGbkPairs(const QByteArray &bytes, QString *text)
{
    const PairTable &table = pairTable();
    if (!table.ready())
        return false;
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *to++ = b;
            ++p;
            continue;
        }
        const char16_t u = pairAt(table, p, end);
        if (u == 0)
            return false;
        *to++ = u;
        p += 2;
    }
    out.truncate(to - reinterpret_cast<const char16_t *>(out.constData()));
    *text = std::move(out);
    return true;
}

// Has the kernel give memory its pages in one call rather than one fault per
// page as it is first written (several times faster where faults are dear, as
// on virtual machines); nothing where it cannot.
void prepareForWriting(void *data, qsizetype size)
{
#ifdef MADV_POPULATE_WRITE
    static const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return;
    const auto from = (reinterpret_cast<quintptr>(data) + quintptr(page) - 1) & ~quintptr(page - 1);
    const auto to = (reinterpret_cast<quintptr>(data) + quintptr(size)) & ~quintptr(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

// decodeGbkPairs() with the line ends turned as decodeLines() turns them, and
// the text positions of the characters that start at the given byte offsets.
bool decodeGbkPairLines(const QByteArray &bytes, QString *text, const QList<qsizetype> *offsets = nullptr,
                        QList<qsizetype> *positions = nullptr)
{
    const PairTable &table = pairTable();
    if (!table.ready())
        return false;
    // Every pair holds at least one of the bytes from 0x80 up: that many
    // characters fewer than bytes at least.
    qsizetype high = 0;
    for (const char c : bytes)
        high += static_cast<unsigned char>(c) >> 7;
    QString out(bytes.size() - high / 2, Qt::Uninitialized);
    prepareForWriting(out.data(), out.size() * qsizetype(sizeof(char16_t)));
    char16_t *const start = reinterpret_cast<char16_t *>(out.data());
    char16_t *to = start;
    const auto *const begin = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *p = begin;
    const auto *end = p + bytes.size();
    // The next offset to place; past the end when there is none.
    const qsizetype *next = offsets ? offsets->constData() : nullptr;
    const qsizetype *const last = offsets ? next + offsets->size() : nullptr;
    qsizetype wanted = next != last ? *next : bytes.size();
    QList<qsizetype> found;
    while (p < end) {
        if (p - begin >= wanted) {
            while (next != last && *next < p - begin) // inside a character passed
                ++next;
            if (next != last && *next == p - begin) {
                found.append(to - start);
                ++next;
            }
            wanted = next != last ? *next : bytes.size();
        }
        const unsigned char b = *p;
        if (b >= 0x80) {
            const char16_t u = pairAt(table, p, end);
            if (u == 0)
                return false;
            *to++ = u;
            p += 2;
        } else if (b == '\r') {
            *to++ = u'\n';
            p += p + 1 < end && p[1] == '\n' ? 2 : 1;
        } else {
            *to++ = b;
            ++p;
        }
    }
    if (to > start && to[-1] == u'\n')
        --to;
    out.truncate(to - start);
    *text = std::move(out);
    if (positions)
        *positions = std::move(found);
    return true;
}

// True when the bytes certainly are no UTF-8: a byte that cannot start a
// sequence, or a lead byte without its continuation bytes. Text in GBK shows
// that within its first characters; the full check runs otherwise.
bool plainlyNotUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        int length = 1;
        if (b < 0x80)
            length = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            length = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            length = 4;
        else
            return true; // 0x80..0xC1 or 0xF5..0xFF cannot start a sequence
        for (int i = 1; i < length; ++i) {
            if (p + i >= end)
                return false; // truncated at the end: left to the full check
            if ((p[i] & 0xC0) != 0x80)
                return true;
        }
        p += length;
    }
    return false;
}

// UTF-8 as text, every character kept: QString::fromUtf8 drops a leading
// U+FEFF, which would make a text that starts with one lose a character each
// time it is written and read again (the file's own mark is taken off before).
QString utf8Text(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace

bool hasUtf8Bom(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

QString decode(const QByteArray &bytes)
{
    if (hasUtf8Bom(bytes))
        return utf8Text(QByteArrayView(bytes).sliced(3));
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    // Bytes that are GBK throughout read as GBK exactly, as they always did
    // (GB18030 differs only at the single byte 0x80, the euro sign in GBK).
    QString text;
    if (decodeGbkPairs(bytes, &text))
        return text;
    thread_local Converter strict("UTF-8", "GBK");
    if (strict.valid()) {
        int notGbk = 0;
        QByteArray utf8 = convert(
            strict, bytes, bytes.size() * 2, QByteArray(), [](const char *, size_t) -> size_t { return 1; }, &notGbk);
        if (notGbk == 0)
            return utf8Text(utf8);
    }
    // GB18030 reads every other GBK byte pair as GBK does, and the four-byte
    // sequences that hold the characters GBK lacks.
    thread_local Converter conv("UTF-8", "GB18030");
    if (!conv.valid())
        return QString::fromLocal8Bit(bytes);
    // An invalid or truncated byte becomes U+FFFD.
    return utf8Text(convert(conv, bytes, bytes.size() * 2, QByteArray("\xEF\xBF\xBD"),
                            [](const char *, size_t) -> size_t { return 1; }));
}

namespace {

// GB18030: the GBK bytes for every character GBK has, four bytes for the
// others. replaced counts the characters it cannot hold (written as '?').
QByteArray encodeGb18030(const QString &text, int *replaced)
{
    const QByteArray utf8 = text.toUtf8();
    if (isAscii(utf8))
        return utf8;
    thread_local Converter conv("GB18030", "UTF-8");
    if (!conv.valid()) {
        ++*replaced;
        return text.toLocal8Bit();
    }
    return convert(
        conv, utf8, utf8.size(), QByteArray("?"),
        [](const char *in, size_t) -> size_t {
            return static_cast<size_t>(utf8SequenceLength(static_cast<unsigned char>(*in)));
        },
        replaced);
}

// Whether bytes in the given encoding read back to the same bytes: a file
// that does not cannot be rewritten without losing what could not be read.
bool decodesWithoutLoss(const QByteArray &bytes, Encoding encoding)
{
    return encode(decode(bytes, encoding), encoding) == bytes;
}

QString undecodableFileMessage(const QString &path)
{
    return QStringLiteral("文件“%1”含有无法识别的字符，为免丢失内容，程序未改写该文件。")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

QByteArray encode(const QString &text)
{
    int replaced = 0;
    return encodeGb18030(text, &replaced);
}

int cellCount(const QString &text)
{
    // A character beyond the basic plane (two UTF-16 units) is one character
    // of 2 cells, as the line breaker counts it.
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
            continue;
        n += cellWidth(text[i]);
    }
    return n;
}

Encoding detectEncoding(const QByteArray &bytes)
{
    if (hasUtf8Bom(bytes))
        return Encoding::Utf8Bom;
    if (isAscii(bytes) || plainlyNotUtf8(bytes))
        return Encoding::Gbk;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return Encoding::Gbk;
    // Chinese text in UTF-8 has sequences of three bytes or more; GBK text
    // that happens to be valid UTF-8 (pairs only) is taken as GBK unless it
    // is not valid GBK.
    for (const QChar c : text) {
        if (c.unicode() >= 0x800)
            return Encoding::Utf8;
    }
    return decode(bytes).contains(QChar::ReplacementCharacter) ? Encoding::Utf8 : Encoding::Gbk;
}

QString decode(const QByteArray &bytes, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8Bom:
        return utf8Text(bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes));
    case Encoding::Utf8:
        return utf8Text(bytes);
    case Encoding::Gbk:
        break;
    }
    return decode(bytes);
}

QByteArray encode(const QString &text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Gbk:
        break;
    }
    // Nothing is ever written as '?': text that GB18030 cannot hold is
    // written in UTF-8 with a byte-order mark.
    int replaced = 0;
    QByteArray bytes = encodeGb18030(text, &replaced);
    if (replaced > 0)
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return bytes;
}

QString readTextFile(const QString &path, bool *ok, Encoding *encoding)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    const QByteArray bytes = f.readAll();
    const Encoding e = detectEncoding(bytes);
    if (encoding)
        *encoding = e;
    return decode(bytes, e);
}

QByteArray readFileBytes(const QString &path, bool *ok)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    const qint64 size = f.size();
    QByteArray bytes(size, Qt::Uninitialized);
    const qint64 got = size > 0 ? f.read(bytes.data(), size) : 0;
    bytes.truncate(std::max<qint64>(got, 0));
    if (got == size)
        bytes += f.readAll(); // a file that grew while read
    return bytes;
}

QString decodeLines(const QByteArray &bytes)
{
    const Encoding encoding = detectEncoding(bytes);
    QString text;
    if (encoding == Encoding::Gbk && decodeGbkPairLines(bytes, &text))
        return text;
    text = decode(bytes, encoding);
    if (text.contains(u'\r')) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
    }
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

bool decodePairLines(const QByteArray &bytes, const QList<qsizetype> &offsets, QString *text,
                     QList<qsizetype> *positions)
{
    return detectEncoding(bytes) == Encoding::Gbk && decodeGbkPairLines(bytes, text, &offsets, positions);
}

QByteArray encodePairs(const QString &text)
{
    const QByteArray bytes = encode(text);
    QString back;
    if (bytes.isEmpty() || !decodeGbkPairs(bytes, &back) || back != text)
        return {};
    return bytes;
}

char16_t pairCharacter(unsigned char lead, unsigned char trail)
{
    return pairTable().unit(lead, trail);
}

bool hasPairTable()
{
    return pairTable().ready();
}

namespace {

// Why a write of the file failed, in words the user can act on. The device's
// own text is often only "unknown error" (a failed flush of a buffered write
// keeps no reason); the error number and the free space of the disk say more.
QString writeFailureReason(const QFileDevice &f, int savedErrno, const QString &folder)
{
    struct statvfs disk = {};
    const bool diskFull = savedErrno == ENOSPC || savedErrno == EDQUOT ||
                          (::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 && disk.f_bavail == 0);
    if (diskFull)
        return QStringLiteral("磁盘空间已满");
    if (savedErrno == EFBIG)
        return QStringLiteral("文件超过了允许的最大长度");
    if (savedErrno != 0)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    return f.errorString();
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo info(path);
    const bool existed = info.exists();
    auto fail = [&](const QString &reason) {
        if (error) {
            *error = QStringLiteral("无法保存文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
            if (existed)
                *error += QStringLiteral("。原来的文件保持不变");
        }
        return false;
    };
    if (!info.absoluteDir().exists() && !QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("无法创建文件夹 ") + info.absolutePath());
    QSaveFile f(path);
    errno = 0;
    if (!f.open(QIODevice::WriteOnly))
        return fail(writeFailureReason(f, errno, info.absolutePath()));
    // The device buffers small writes, so a full disk may show only when the
    // buffer is written out: flush and check before the new file replaces the
    // old one, and have the data on the disk before the rename.
    errno = 0;
    if (f.write(bytes) != bytes.size() || !f.flush() || f.error() != QFileDevice::NoError) {
        const QString reason = writeFailureReason(f, errno, info.absolutePath());
        f.cancelWriting();
        return fail(reason);
    }
    if (::fsync(f.handle()) != 0) {
        const QString reason = writeFailureReason(f, errno, info.absolutePath());
        f.cancelWriting();
        return fail(reason);
    }
    errno = 0;
    if (!f.commit())
        return fail(writeFailureReason(f, errno, info.absolutePath()));
    // The rename itself is durable only once the folder is written out.
    const int dir = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool encodeForFile(const QString &path, const QString &text, QByteArray *bytes, QString *error)
{
    // An existing file keeps its encoding, and one that cannot be read
    // without loss is kept as it is.
    Encoding encoding = Encoding::Gbk;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly)) {
        const QByteArray oldBytes = old.readAll();
        encoding = detectEncoding(oldBytes);
        if (!decodesWithoutLoss(oldBytes, encoding)) {
            if (error)
                *error = undecodableFileMessage(path);
            return false;
        }
    }
    *bytes = encode(text, encoding);
    return true;
}

bool writeTextFile(const QString &path, const QString &text, QString *error)
{
    QByteArray bytes;
    return encodeForFile(path, text, &bytes, error) && writeFileAtomically(path, bytes, error);
}

} // namespace Gbk
