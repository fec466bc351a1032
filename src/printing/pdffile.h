#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include <memory>

// The object layer of a PDF file: numbered objects and streams written
// straight to disk as they are made, the cross-reference table at the end.
// The file appears under its name only when finish() succeeds.
namespace Printing::Pdf {

// Compression in the zlib format (libdeflate), one compressor and output
// buffer for many streams.
class Deflater
{
public:
    explicit Deflater(int level = 6);
    ~Deflater();
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;
    // The compressed data, valid until the next call.
    QByteArrayView compress(QByteArrayView data);

private:
    struct State;
    std::unique_ptr<State> m_state;
    QByteArray m_out;
};

class PdfFile
{
public:
    explicit PdfFile(const QString &fileName);
    ~PdfFile();
    bool open();

    // A number for an object written later (pages tree, resources).
    int reserve();
    // Writes the object's dictionary or other value.
    void writeObject(int number, const QByteArray &value);
    // Small: the file's size counts most (fonts, pictures, written once).
    // Fast: written for every page, where the time counts most.
    // Plain: never compressed (the document's metadata, which archives read as it is).
    enum class Packing { Small, Fast, Plain };
    // Data shorter than this is written as it is; the levels of the packings.
    static constexpr qsizetype kSmallestPacked = 64;
    static constexpr int kSmallLevel = 6;
    static constexpr int kFastLevel = 1;
    // Writes a stream; dictionary entries without /Length and /Filter.
    // Data larger than a few bytes is compressed.
    void writeStream(int number, const QByteArray &entries, QByteArrayView data, Packing packing = Packing::Small);

    // Stream data made ready on any thread, as writeStream() would write it.
    struct Packed
    {
        QByteArray bytes;
        bool compressed = false;
    };
    static Packed pack(QByteArrayView data, Packing packing);
    // The data compressed as a Small or Fast stream is, on any thread.
    static QByteArray compress(QByteArrayView data, Packing packing);
    // Writes a stream of data made by pack().
    void writeStream(int number, const QByteArray &entries, const Packed &data)
    {
        putStream(number, data.compressed ? entries + " /Filter /FlateDecode" : entries, data.bytes);
    }

    // Writes a stream whose data is compressed already (zlib).
    void writePackedStream(int number, const QByteArray &entries, QByteArrayView packed)
    {
        putStream(number, entries + " /Filter /FlateDecode", packed);
    }

    // Cross-reference table and trailer with the file identifier (16 bytes,
    // written twice: first and this version); commits the file.
    bool finish(int catalog, int info, const QByteArray &id);
    QString errorString() const { return m_error; }

private:
    void begin(int number);
    void putStream(int number, const QByteArray &entries, QByteArrayView bytes);
    void put(QByteArrayView bytes);
    void flush();
    void writeOut(QByteArrayView bytes);

    QSaveFile m_file;
    QByteArray m_buffer;
    qint64 m_written = 0;
    QList<qint64> m_offsets; // by object number; -1 while reserved
    QString m_error;
    bool m_failed = false;
    std::unique_ptr<Deflater> m_small;
    std::unique_ptr<Deflater> m_fast;
};

// std::llround for the magnitudes of page numbers (below 2^52), without the
// library call: the fraction left by truncation is exact in that range.
inline qint64 roundHalfAway(double v)
{
    qint64 whole = qint64(v);
    const double rest = v - double(whole);
    if (rest >= 0.5)
        ++whole;
    else if (rest <= -0.5)
        --whole;
    return whole;
}

// Writes the number into buffer (24 bytes); answers the end.
inline char *formatNumber(char *buffer, double value)
{
    if (!std::isfinite(value) || std::abs(value) > 1e12)
        value = 0;
    qint64 thousandths = roundHalfAway(value * 1000);
    char *end = buffer;
    if (thousandths < 0) {
        *end++ = '-';
        thousandths = -thousandths;
    }
    const qint64 whole = thousandths / 1000;
    if (whole < 10) { // the most numbers of a page are small
        *end++ = char('0' + whole);
    } else if (whole < 100) {
        *end++ = char('0' + whole / 10);
        *end++ = char('0' + whole % 10);
    } else {
        end = std::to_chars(end, buffer + 24, whole).ptr;
    }
    // The decimals without trailing zeros, by constant divisors.
    const int fraction = int(thousandths % 1000);
    if (fraction != 0) {
        *end++ = '.';
        *end++ = char('0' + fraction / 100);
        const int rest = fraction % 100;
        if (rest != 0) {
            *end++ = char('0' + rest / 10);
            if (rest % 10 != 0)
                *end++ = char('0' + rest % 10);
        }
    }
    return end;
}

inline void formatHex4(char *hex, quint32 value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    hex[0] = digits[(value >> 12) & 15];
    hex[1] = digits[(value >> 8) & 15];
    hex[2] = digits[(value >> 4) & 15];
    hex[3] = digits[value & 15];
}

// An append-only byte buffer for content streams: appends copy into room
// kept at the end (doubled when full), never moving what is written.
class ContentBuffer
{
public:
    void clear() { m_size = 0; }
    void reserve(qsizetype bytes)
    {
        if (bytes > m_data.size())
            m_data.resize(bytes);
    }
    qsizetype size() const { return m_size; }
    QByteArrayView view() const { return QByteArrayView(m_data.constData(), m_size); }

    Q_ALWAYS_INLINE ContentBuffer &operator+=(char c)
    {
        room(1)[0] = c;
        ++m_size;
        return *this;
    }
    Q_ALWAYS_INLINE ContentBuffer &operator+=(QByteArrayView bytes)
    {
        std::memcpy(room(bytes.size()), bytes.data(), size_t(bytes.size()));
        m_size += bytes.size();
        return *this;
    }
    template <qsizetype N> ContentBuffer &operator+=(const char (&text)[N])
    {
        return *this += QByteArrayView(text, N - 1);
    }
    ContentBuffer &operator+=(const char *text) { return *this += QByteArrayView(text); }
    ContentBuffer &operator+=(const QByteArray &bytes) { return *this += QByteArrayView(bytes); }
    // Lets write() put at most `bytes` bytes at the end; it answers where it stopped.
    template <typename Write> Q_ALWAYS_INLINE void appendAtMost(qsizetype bytes, Write write)
    {
        char *start = room(bytes);
        m_size += write(start) - start;
    }

private:
    Q_ALWAYS_INLINE char *room(qsizetype bytes)
    {
        if (m_size + bytes > m_data.size())
            m_data.resize(std::max<qsizetype>(2 * m_data.size(), m_size + bytes + 4096));
        return m_data.data() + m_size;
    }

    QByteArray m_data;
    qsizetype m_size = 0;
};

// A number as PDF writes it: at most three decimals, no exponent.
void appendNumber(QByteArray &out, double value);
inline void appendNumber(ContentBuffer &out, double value)
{
    out.appendAtMost(24, [value](char *at) { return formatNumber(at, value); });
}
// Four hexadecimal digits of the low 16 bits (a two-byte code, a UTF-16 unit).
void appendHex4(QByteArray &out, quint32 value);
inline void appendHex4(ContentBuffer &out, quint32 value)
{
    out.appendAtMost(4, [value](char *at) {
        formatHex4(at, value);
        return at + 4;
    });
}
// A text string for the document information: UTF-16BE with byte-order mark, in hex.
QByteArray textString(const QString &text);
// A name object's characters (letters and digits kept, others as #xx).
QByteArray nameToken(const QString &name);

} // namespace Printing::Pdf
