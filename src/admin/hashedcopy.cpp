#include "admin/hashedcopy.h"

#include <QFile>
#include <QThread>

#include <openssl/evp.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Large enough for few system calls, small enough to stay in the core's
// cache between the read, the hash and the write.
constexpr size_t kBufferBytes = 1024 * 1024;
// Bytes the kernel copies per call, so that a stop takes effect soon.
constexpr size_t kKernelCopyBytes = 16 * 1024 * 1024;
constexpr auto kReportEvery = std::chrono::milliseconds(25);

struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

struct DigestFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

struct Shared
{
    std::atomic<qsizetype> next{0};
    std::atomic<qint64> filesDone{0};
    std::atomic<qint64> bytesDone{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
};

// How a copy inside the kernel ended.
enum class KernelCopy { Done, NotHere, Failed, Stopped };

// Copies in to out inside the kernel, adding the bytes to the progress.
// NotHere when the file systems cannot do that (nothing was copied then);
// Failed leaves the cause in errno.
KernelCopy copyInKernel(int in, int out, Shared &shared, qint64 &copied)
{
    for (;;) {
        if (shared.stop.load(std::memory_order_relaxed))
            return KernelCopy::Stopped;
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kKernelCopyBytes, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return KernelCopy::NotHere;
        if (n < 0)
            return KernelCopy::Failed;
        if (n == 0)
            return KernelCopy::Done;
        copied += n;
        shared.bytesDone.fetch_add(n, std::memory_order_relaxed);
    }
}

// The source, the copy to write the hashed bytes to (-1: none, the kernel
// copied them) and the buffer of a copy.
struct Streams
{
    int in = -1;
    int out = -1;
    char *buffer = nullptr;
};

// Hashes the source from its start, writing each block to the copy too when
// one is given (and adding it to the progress then). False when it failed
// (file.error says why) or was stopped.
bool hashSource(HashedCopy &file, const Streams &io, EVP_MD_CTX *hash, Shared &shared, qint64 &hashed)
{
    const auto fail = [&](const QString &reason) {
        file.error = reason;
        return false;
    };
    for (;;) {
        if (shared.stop.load(std::memory_order_relaxed))
            return false;
        const ssize_t n = ::pread(io.in, io.buffer, kBufferBytes, off_t(hashed));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(u"无法读取文件：%1（%2）"_s.arg(file.relative, systemError()));
        if (n == 0)
            return true;
        if (EVP_DigestUpdate(hash, io.buffer, size_t(n)) != 1)
            return fail(u"无法计算校验值：%1"_s.arg(file.relative));
        // Without a kernel copy the bytes just hashed are the ones written.
        for (ssize_t written = 0; io.out >= 0 && written < n;) {
            const ssize_t w = ::write(io.out, io.buffer + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return fail(u"无法写入文件：%1（%2）"_s.arg(file.to, systemError()));
            written += w;
        }
        hashed += n;
        if (io.out >= 0)
            shared.bytesDone.fetch_add(n, std::memory_order_relaxed);
    }
}

// Copies one file; error set when it fails. False when it failed or was stopped.
bool copyOne(HashedCopy &file, char *buffer, Shared &shared)
{
    const auto fail = [&](const QString &reason) {
        file.error = reason;
        return false;
    };
    Descriptor in, out;
    in.fd = ::open(QFile::encodeName(file.from).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in.fd < 0)
        return fail(u"无法读取文件：%1（%2）"_s.arg(file.relative, systemError()));
    struct stat source = {};
    if (::fstat(in.fd, &source) != 0)
        return fail(u"无法读取文件：%1（%2）"_s.arg(file.relative, systemError()));
    ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    out.fd = ::open(QFile::encodeName(file.to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out.fd < 0)
        return fail(u"无法写入文件：%1（%2）"_s.arg(file.to, systemError()));

    // The bytes are copied inside the kernel, then the source is hashed from
    // the page cache the copy has just filled.
    qint64 copied = 0;
    const KernelCopy kernel = copyInKernel(in.fd, out.fd, shared, copied);
    if (kernel == KernelCopy::Stopped)
        return false;
    if (kernel == KernelCopy::Failed)
        return fail(u"无法写入文件：%1（%2）"_s.arg(file.to, systemError()));
    const bool kernelCopy = kernel == KernelCopy::Done;

    std::unique_ptr<EVP_MD_CTX, DigestFree> hash(EVP_MD_CTX_new());
    if (!hash || EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr) != 1)
        return fail(u"无法计算校验值：%1"_s.arg(file.relative));
    qint64 hashed = 0;
    if (!hashSource(file, Streams{in.fd, kernelCopy ? -1 : out.fd, buffer}, hash.get(), shared, hashed))
        return false;
    if (!kernelCopy)
        copied = hashed;
    // A source written to meanwhile would leave a copy unlike its digest.
    struct stat after = {};
    if (hashed != copied || ::fstat(in.fd, &after) != 0 || after.st_size != source.st_size ||
        after.st_mtim.tv_sec != source.st_mtim.tv_sec || after.st_mtim.tv_nsec != source.st_mtim.tv_nsec)
        return fail(u"文件在复制时被改动：%1"_s.arg(file.relative));
    ::fchmod(out.fd, source.st_mode & 0700);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(out.fd, times);

    // The copy must hold as many bytes as were read.
    struct stat target = {};
    if (::fstat(out.fd, &target) != 0 || qint64(target.st_size) != copied)
        return fail(u"文件复制不完整：%1"_s.arg(file.relative));
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0)
        return fail(u"无法写入文件：%1（%2）"_s.arg(file.to, systemError()));

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(hash.get(), digest, &length) != 1)
        return fail(u"无法计算校验值：%1"_s.arg(file.relative));
    file.digest = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
    file.copied = copied;
    shared.filesDone.fetch_add(1, std::memory_order_relaxed);
    return true;
}

} // namespace

bool copyFilesHashed(QList<HashedCopy> &files, const std::function<bool(qint64 files, qint64 bytes)> &progress)
{
    Shared shared;
    const int workers = int(qMin(qMax<qsizetype>(1, QThread::idealThreadCount()), qMax<qsizetype>(1, files.size())));
    std::atomic<bool> failed{false};
    const auto work = [&] {
        std::unique_ptr<char[]> buffer(new char[kBufferBytes]);
        for (;;) {
            const qsizetype i = shared.next.fetch_add(1);
            if (i >= files.size() || shared.stop.load())
                break;
            if (!copyOne(files[i], buffer.get(), shared) && !files[i].error.isEmpty()) {
                failed = true;
                shared.stop = true;
            }
        }
        std::lock_guard lock(shared.mutex);
        --shared.running;
        shared.finished.notify_all();
    };
    std::vector<std::thread> threads;
    shared.running = workers;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back(work);

    bool stopped = false;
    for (;;) {
        bool done = false;
        {
            std::unique_lock lock(shared.mutex);
            done = shared.finished.wait_for(lock, kReportEvery, [&] { return shared.running == 0; });
        }
        if (!done && !shared.stop && progress && !progress(shared.filesDone, shared.bytesDone)) {
            stopped = true;
            shared.stop = true;
        }
        if (done)
            break;
    }
    for (std::thread &t : threads)
        t.join();
    if (failed || stopped)
        return false;
    return !progress || progress(shared.filesDone, shared.bytesDone);
}

QString syncFileSystemOf(const QString &path)
{
    Descriptor folder;
    folder.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (folder.fd < 0 || ::syncfs(folder.fd) != 0)
        return systemError();
    return {};
}
