#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

#include <sys/stat.h>

// A file's modification time from its status, in nanoseconds since the epoch:
// the stamp by which held file contents are known to be current.
inline qint64 modifiedNanoseconds(const struct stat &info)
{
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// The bytes of a file as they were when it was opened, without a copy where
// the file is large enough to be worth mapping into memory. Another program
// may cut the file short while it is mapped: a read of a page past the new
// end would then end the program (SIGBUS). Reads are made under a ReadGuard,
// which turns such a fault into zero bytes and marks the bytes damaged; the
// reader then checks damaged() and reads the file anew.
class MappedFile
{
public:
    // The file's bytes, with its modification time (nanoseconds since the
    // epoch) and size as they were when opened; nothing for a file that is
    // missing or cannot be read. With map false the bytes are read.
    static std::shared_ptr<const MappedFile> open(const QString &path, bool map = true);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    const char *data() const { return m_data; }
    qsizetype size() const { return m_size; }
    qint64 modified() const { return m_modified; }
    // The size the file had when opened (size() may differ for a file read
    // while it grew).
    qint64 statedSize() const { return m_statedSize; }
    // The bytes as a QByteArray that shares them (valid while this lives).
    QByteArray bytes() const { return QByteArray::fromRawData(m_data, m_size); }
    // True once a read found the file cut short: some bytes read as zeros.
    bool damaged() const { return m_damaged.load(std::memory_order_acquire); }

private:
    friend class ReadGuard;
    MappedFile() = default;
    const char *m_data = nullptr;
    qsizetype m_size = 0;
    qint64 m_modified = 0;
    qint64 m_statedSize = 0;
    size_t m_mapped = 0; // length of the mapping, 0 when the bytes were read
    QByteArray m_read;   // the bytes of a file read rather than mapped
    mutable std::atomic_bool m_damaged{false};
};

// While alive, a fault on reading the mapped bytes of file replaces the rest of
// the mapping with zero pages and marks the file damaged, instead of ending the
// program. Guards are few at a time (one per reading thread); when too many
// are alive at once, the file counts as damaged at once.
class ReadGuard
{
public:
    explicit ReadGuard(const MappedFile &file);
    ~ReadGuard();
    ReadGuard(const ReadGuard &) = delete;
    ReadGuard &operator=(const ReadGuard &) = delete;

private:
    int m_slot = -1;
};
