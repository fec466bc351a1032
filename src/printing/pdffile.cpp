#include "printing/pdffile.h"

#include <charconv>
#include <cmath>
#include <libdeflate.h>

namespace Printing::Pdf {

namespace {
constexpr qsizetype kFlushSize = 1 << 20;
constexpr qsizetype kDirectSize = kFlushSize / 4; // larger data is not copied into the buffer
} // namespace

struct Deflater::State
{
    libdeflate_compressor *compressor = nullptr;
};

Deflater::Deflater(int level) : m_state(std::make_unique<State>())
{
    m_state->compressor = libdeflate_alloc_compressor(level);
    if (!m_state->compressor)
        qFatal("libdeflate_alloc_compressor failed"); // only on exhausted memory
}

Deflater::~Deflater()
{
    libdeflate_free_compressor(m_state->compressor);
}

QByteArrayView Deflater::compress(QByteArrayView data)
{
    const size_t bound = libdeflate_zlib_compress_bound(m_state->compressor, size_t(data.size()));
    // The buffer only grows, so later streams of similar size need no new allocation. It may
    // therefore be longer than the result, and the view returned carries the real size.
    if (m_out.size() < qsizetype(bound))
        m_out.resize(qsizetype(bound));
    const size_t size =
        libdeflate_zlib_compress(m_state->compressor, data.data(), size_t(data.size()), m_out.data(), bound);
    if (size == 0)
        qFatal("libdeflate_zlib_compress failed"); // the output buffer holds the bound
    return QByteArrayView(m_out.constData(), qsizetype(size));
}

// Measured on a record of 2,300 pages (page contents of about 1.6 KB each):
// level 6 takes 38 µs a page, less than half of zlib's time at its default
// level, level 1 takes 18 µs for contents a tenth larger, level 9 makes them
// 2 % smaller. Fonts and pictures are written once and packed small.
PdfFile::PdfFile(const QString &fileName)
    : m_file(fileName), m_small(std::make_unique<Deflater>(kSmallLevel)), m_fast(std::make_unique<Deflater>(kFastLevel))
{
    m_offsets.append(0); // object 0 is the head of the free list
}

PdfFile::~PdfFile() = default;

bool PdfFile::open()
{
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_error = m_file.errorString();
        m_failed = true;
        return false;
    }
    // Room for a flush's worth and the data that passes it, so that the
    // buffer neither grows by copying nor is made anew after each flush.
    m_buffer.reserve(kFlushSize + kDirectSize);
    // A binary comment line tells transfer programs the file is not text.
    put("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n");
    return true;
}

int PdfFile::reserve()
{
    m_offsets.append(-1);
    return int(m_offsets.size() - 1);
}

void PdfFile::begin(int number)
{
    Q_ASSERT(number > 0 && number < m_offsets.size());
    // Bytes already flushed plus bytes still waiting give the position in the file. It must be
    // taken before the object's head is put.
    m_offsets[number] = m_written + m_buffer.size();
    QByteArray head = QByteArray::number(number);
    head += " 0 obj\n";
    put(head);
}

void PdfFile::put(QByteArrayView bytes)
{
    if (bytes.size() >= kDirectSize) { // a font program or picture: to the file as it is
        flush();
        writeOut(bytes);
        return;
    }
    m_buffer.append(bytes);
    if (m_buffer.size() >= kFlushSize)
        flush();
}

void PdfFile::flush()
{
    if (m_buffer.isEmpty())
        return;
    writeOut(m_buffer);
    m_buffer.resize(0); // keeps its room: the next megabyte is written into the same pages
}

void PdfFile::writeOut(QByteArrayView bytes)
{
    if (m_failed)
        return;
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size()) {
        m_error = m_file.errorString();
        m_failed = true;
    }
    m_written += bytes.size();
}

void PdfFile::writeObject(int number, const QByteArray &value)
{
    begin(number);
    put(value);
    put("\nendobj\n");
}

void PdfFile::writeStream(int number, const QByteArray &entries, QByteArrayView data, Packing packing)
{
    if (data.size() < kSmallestPacked || packing == Packing::Plain)
        putStream(number, entries, data);
    else
        putStream(number, entries + " /Filter /FlateDecode",
                  (packing == Packing::Fast ? m_fast : m_small)->compress(data));
}

PdfFile::Packed PdfFile::pack(QByteArrayView data, Packing packing)
{
    if (data.size() < kSmallestPacked || packing == Packing::Plain)
        return Packed{data.toByteArray(), false};
    return Packed{compress(data, packing), true};
}

QByteArray PdfFile::compress(QByteArrayView data, Packing packing)
{
    // One compressor of each level per thread, made when first needed.
    thread_local std::unique_ptr<Deflater> small, fast;
    std::unique_ptr<Deflater> &deflater = packing == Packing::Fast ? fast : small;
    if (!deflater)
        deflater = std::make_unique<Deflater>(packing == Packing::Fast ? kFastLevel : kSmallLevel);
    return deflater->compress(data).toByteArray();
}

void PdfFile::putStream(int number, const QByteArray &entries, QByteArrayView bytes)
{
    begin(number);
    // /Length counts the bytes as stored, after compression, and leaves out the line break before
    // endstream.
    put(QByteArray("<<" + entries + " /Length " + QByteArray::number(bytes.size()) + ">>\nstream\n"));
    put(bytes);
    put("\nendstream\nendobj\n");
}

bool PdfFile::finish(int catalog, int info, const QByteArray &id)
{
    const qint64 xref = m_written + m_buffer.size();
    QByteArray table = "xref\n0 ";
    table += QByteArray::number(m_offsets.size());
    table += "\n0000000000 65535 f \n";
    for (qsizetype i = 1; i < m_offsets.size(); ++i) {
        if (m_offsets[i] < 0) {
            m_error = QStringLiteral("PDF object %1 was never written").arg(i);
            m_file.cancelWriting();
            return false;
        }
        table += QByteArray::number(m_offsets[i]).rightJustified(10, '0');
        table += " 00000 n \n";
    }
    table += "trailer\n<</Size ";
    table += QByteArray::number(m_offsets.size());
    table += " /Root ";
    table += QByteArray::number(catalog);
    table += " 0 R /Info ";
    table += QByteArray::number(info);
    const QByteArray hex = id.toHex().toUpper();
    table += " 0 R /ID [<" + hex + "> <" + hex + ">]>>\nstartxref\n";
    table += QByteArray::number(xref);
    table += "\n%%EOF\n";
    put(table);
    flush();
    if (m_failed) {
        m_file.cancelWriting();
        return false;
    }
    if (!m_file.commit()) {
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

void appendNumber(QByteArray &out, double value)
{
    char buffer[24];
    out.append(buffer, formatNumber(buffer, value) - buffer);
}

void appendHex4(QByteArray &out, quint32 value)
{
    char hex[4];
    formatHex4(hex, value);
    out.append(hex, 4);
}

// "Aé" becomes <FEFF004100E9>; a character beyond 16 bits goes out as its two surrogates.
QByteArray textString(const QString &text)
{
    QByteArray out = "<FEFF";
    for (QChar c : text)
        appendHex4(out, c.unicode());
    out += '>';
    return out;
}

// Works on UTF-8 bytes, so "A B" becomes "A#20B" and "é" becomes "#C3#A9". The leading slash is
// left to the caller.
QByteArray nameToken(const QString &name)
{
    QByteArray out;
    for (char c : name.toUtf8()) {
        const uchar u = uchar(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_' ||
            u == '+')
            out += c;
        else
            out += '#' + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
    }
    return out;
}

} // namespace Printing::Pdf
