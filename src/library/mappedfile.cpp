#include "library/mappedfile.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <limits>
#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files smaller than this are read: a mapping costs a page and an entry in
// the process's table of mappings, which is limited.
constexpr qint64 kMapFrom = 16 * 1024;

// A range of mapped bytes being read, and the flag that a fault in it sets.
// The signal handler only reads these, without locks.
struct Slot
{
    std::atomic_bool used{false};
    std::atomic_bool ready{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::atomic_bool *> damaged{nullptr};
};

constexpr int kSlots = 64;
Slot g_slots[kSlots];
struct sigaction g_previous;
std::uintptr_t g_pageSize = 4096;

void onBusError(int sig, siginfo_t *info, void *context)
{
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot &slot : g_slots) {
        if (!slot.ready.load(std::memory_order_acquire))
            continue;
        const std::uintptr_t begin = slot.begin.load(std::memory_order_relaxed);
        const std::uintptr_t end = slot.end.load(std::memory_order_relaxed);
        if (at < begin || at >= end)
            continue;
        // The rest of the mapping reads as zeros from now on: the read goes on
        // and the reader sees the flag afterwards.
        const std::uintptr_t page = at & ~(g_pageSize - 1);
        if (mmap(reinterpret_cast<void *>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                 0) == MAP_FAILED)
            break;
        slot.damaged.load(std::memory_order_relaxed)->store(true, std::memory_order_release);
        return;
    }
    // Not a read of ours: whatever was set before takes it.
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(sig, info, context);
        return;
    }
    if (!(g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
        return;
    }
    // The faulting read is made again on return and ends the program as it
    // would have without this handler.
    std::signal(SIGBUS, SIG_DFL);
}

void installHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const long page = sysconf(_SC_PAGESIZE);
        if (page > 0)
            g_pageSize = static_cast<std::uintptr_t>(page);
        struct sigaction action = {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous);
    });
}

QByteArray readAll(int fd, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    if (got == size) {
        // A file that grew while read.
        char more[4096];
        for (ssize_t n; (n = ::read(fd, more, sizeof more)) > 0;)
            bytes.append(more, n);
    }
    return bytes;
}

} // namespace

std::shared_ptr<const MappedFile> MappedFile::open(const QString &path, bool map)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {};
    }
    std::shared_ptr<MappedFile> file(new MappedFile);
    file->m_modified = modifiedNanoseconds(info);
    const qint64 size = info.st_size;
    file->m_statedSize = size;
    if (map && size >= kMapFrom && static_cast<quint64>(size) <= std::numeric_limits<size_t>::max()) {
        installHandler();
        void *at = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (at != MAP_FAILED) {
            file->m_data = static_cast<const char *>(at);
            file->m_size = size;
            file->m_mapped = static_cast<size_t>(size);
        }
    }
    if (file->m_mapped == 0) {
        file->m_read = readAll(fd, size);
        file->m_data = file->m_read.constData();
        file->m_size = file->m_read.size();
    }
    ::close(fd);
    return file;
}

MappedFile::~MappedFile()
{
    if (m_mapped > 0)
        munmap(const_cast<char *>(m_data), m_mapped);
}

ReadGuard::ReadGuard(const MappedFile &file)
{
    if (file.m_mapped == 0)
        return;
    for (int i = 0; i < kSlots; ++i) {
        bool free = false;
        if (!g_slots[i].used.compare_exchange_strong(free, true, std::memory_order_acquire))
            continue;
        Slot &slot = g_slots[i];
        const auto begin = reinterpret_cast<std::uintptr_t>(file.m_data);
        slot.begin.store(begin, std::memory_order_relaxed);
        slot.end.store((begin + file.m_mapped + g_pageSize - 1) & ~(g_pageSize - 1), std::memory_order_relaxed);
        slot.damaged.store(&file.m_damaged, std::memory_order_relaxed);
        slot.ready.store(true, std::memory_order_release);
        // The handler runs on this thread: no read of the bytes may come first.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        m_slot = i;
        return;
    }
    // No slot free: the bytes are not read under a guard, but anew.
    file.m_damaged.store(true, std::memory_order_release);
}

ReadGuard::~ReadGuard()
{
    if (m_slot < 0)
        return;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_slots[m_slot].ready.store(false, std::memory_order_release);
    g_slots[m_slot].used.store(false, std::memory_order_release);
}
