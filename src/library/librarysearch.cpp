#include "library/librarysearch.h"

#include "core/gbkcodec.h"
#include "core/utilities.h"

#include <QFile>
#include <QMutexLocker>
#include <QStringMatcher>
#include <QThread>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace librarysearch {

namespace {

CategoryNode toCategory(const keylist::TreeNode &node)
{
    CategoryNode out{node.key, node.name, false, {}};
    out.children.reserve(node.children.size());
    for (const keylist::TreeNode &child : node.children)
        out.children.append(toCategory(child));
    return out;
}

bool hasCasedLetters(const QString &s)
{
    for (const QChar c : s) {
        if (c.toLower() != c.toUpper())
            return true;
    }
    return false;
}

// Every offset at which pattern starts in bytes, overlapping ones included.
QList<qsizetype> byteMatches(const QByteArray &bytes, const QByteArray &pattern)
{
    QList<qsizetype> out;
    const char *const begin = bytes.constData();
    const char *const end = begin + bytes.size();
    for (const char *at = begin; at < end;) {
        const auto *match = static_cast<const char *>(
            memmem(at, static_cast<size_t>(end - at), pattern.constData(), static_cast<size_t>(pattern.size())));
        if (!match)
            break;
        out.append(match - begin);
        at = match + 1;
    }
    return out;
}

// Occurrences as findOccurrences() gives them: each after the previous one.
QList<qsizetype> oneAfterAnother(const QList<qsizetype> &starts, qsizetype length)
{
    QList<qsizetype> out;
    for (const qsizetype at : starts) {
        if (out.isEmpty() || at >= out.last() + length)
            out.append(at);
    }
    return out;
}

// Characters that a search without regard to case matches with themselves
// only: no case of their own, and no other character folds to them.
class CaselessCharacters
{
public:
    CaselessCharacters()
    {
        m_caseless.set();
        for (char32_t u = 0; u <= 0xFFFF; ++u) {
            const QChar c(static_cast<char16_t>(u));
            const char16_t folded = c.toCaseFolded().unicode();
            if (c.isSurrogate() || folded != u || c.toLower() != c || c.toUpper() != c) {
                m_caseless.reset(u);
                m_caseless.reset(folded);
            }
        }
    }
    bool contains(QChar c) const { return m_caseless.test(c.unicode()); }

private:
    std::bitset<0x10000> m_caseless;
};

} // namespace

CategoryNode categoryTree(const QString &sectionName, const QList<keylist::Entry> &list)
{
    CategoryNode root{QString(), sectionName, true, {}};
    for (const keylist::TreeNode &top : keylist::buildTree(list)) {
        CategoryNode node = toCategory(top);
        node.expanded = node.key != u"9"_s;
        root.children.append(node);
    }
    return root;
}

QStringList searchableNames(const QList<keylist::Entry> &list)
{
    QStringList names{u"全部"_s};
    names.reserve(list.size() + 1);
    for (const keylist::Entry &e : list)
        names.append(e.value);
    return names;
}

QString articleSearchText(const QString &digits, ArticleFault *fault)
{
    auto fail = [fault](ArticleFault f) {
        if (fault)
            *fault = f;
        return QString();
    };
    const QString t = digits.trimmed();
    if (t.isEmpty())
        return fail(ArticleFault::Empty);
    for (const QChar c : t) {
        if (c < u'0' || c > u'9')
            return fail(ArticleFault::NotANumber);
    }
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n > std::numeric_limits<int>::max())
        return fail(ArticleFault::TooLarge);
    if (fault)
        *fault = ArticleFault::None;
    return u"第"_s + numberToChinese(static_cast<double>(n)) + u"条"_s;
}

QList<qsizetype> findOccurrences(const QString &text, const QString &needle)
{
    QList<qsizetype> out;
    if (needle.isEmpty() || text.size() < needle.size())
        return out;
    const QStringMatcher matcher(needle, hasCasedLetters(needle) ? Qt::CaseInsensitive : Qt::CaseSensitive);
    for (qsizetype at = matcher.indexIn(text, 0); at >= 0; at = matcher.indexIn(text, at + needle.size()))
        out.append(at);
    return out;
}

QByteArray bytePattern(const QString &needle)
{
    const bool anyCase = hasCasedLetters(needle);
    // Line ends are turned when a file is decoded: they never take part.
    auto caseless = [](QChar c) {
        static const CaselessCharacters table; // built for the first needle with a case
        return table.contains(c);
    };
    auto usable = [&](QChar c) {
        return c != u'\r' && c != u'\n' && !c.isSurrogate() && (!anyCase || caseless(c)) &&
               !gbk::encodePairs(QString(c)).isEmpty();
    };
    qsizetype bestStart = 0, bestLength = 0;
    for (qsizetype i = 0; i < needle.size();) {
        if (!usable(needle[i])) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < needle.size() && usable(needle[end]))
            ++end;
        if (end - i > bestLength) {
            bestStart = i;
            bestLength = end - i;
        }
        i = end;
    }
    return bestLength > 0 ? gbk::encodePairs(needle.mid(bestStart, bestLength)) : QByteArray();
}

QString TextCache::text(const QString &path)
{
    return *textToSearch(path, {});
}

std::optional<QString> TextCache::textToSearch(const QString &path, const QByteArray &pattern,
                                               std::optional<QList<qsizetype>> *starts)
{
    if (path.isEmpty())
        return QString();
    struct stat info;
    const bool exists = ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
    const qint64 modified = exists ? qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec : 0;
    const qint64 bytes = exists ? qint64(info.st_size) : -1;
    QByteArray raw;
    bool held = false;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_items.constFind(path);
        if (it != m_items.cend() && it->exists == exists && it->modified == modified && it->bytes == bytes) {
            if (it->decoded)
                return it->text;
            raw = it->raw;
            held = true;
        }
    }
    Item item{exists, modified, bytes, {}, {}, true};
    if (exists && !held) {
        bool readable = false;
        raw = gbk::readFileBytes(path, &readable);
        ++m_reads;
        held = readable;
    }
    if (held) {
        QList<qsizetype> offsets, positions;
        if (starts && !pattern.isEmpty())
            offsets = byteMatches(raw, pattern);
        if (!offsets.isEmpty() && gbk::decodePairLines(raw, offsets, &item.text, &positions)) {
            *starts = std::move(positions);
        } else if (!pattern.isEmpty() && gbk::findInPairs(raw, pattern) == gbk::PairSearch::Absent) {
            item.raw = raw;
            item.decoded = false;
            QMutexLocker lock(&m_mutex);
            m_items.insert(path, item);
            return std::nullopt;
        } else {
            item.text = gbk::decodeLines(raw);
        }
    }
    QMutexLocker lock(&m_mutex);
    m_items.insert(path, item);
    return item.text;
}

qsizetype TextCache::size() const
{
    QMutexLocker lock(&m_mutex);
    return m_items.size();
}

bool search(const SearchRequest &request, TextCache &cache, const std::atomic_bool &cancel,
            const std::function<void(const Hit &)> &found, const std::function<void(int, int)> &progress)
{
    const int total = static_cast<int>(request.names.size());
    if (total == 0)
        return !cancel.load();
    const QByteArray pattern = bytePattern(request.needle);
    // A needle searched exactly and held whole in the pattern is found in the
    // bytes while they are decoded.
    const bool exact =
        !pattern.isEmpty() && !hasCasedLetters(request.needle) && pattern == gbk::encodePairs(request.needle);

    // The entries are taken in order, by this thread and one more per further
    // core, each result left in its slot; this thread hands the results on in
    // the same order.
    struct Slot
    {
        bool done = false;
        std::optional<Hit> hit;
    };
    std::vector<Slot> slots(static_cast<size_t>(total));
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic_int next{0};
    std::atomic_bool stop{false};
    auto take = [&] {
        if (cancel.load() || stop.load() || next.load() >= total)
            return false;
        const int i = next.fetch_add(1);
        if (i >= total)
            return false;
        const QString &name = request.names[i];
        std::optional<Hit> hit;
        if (!keylist::isGroupHeading(name)) {
            std::optional<QList<qsizetype>> starts;
            const std::optional<QString> text = cache.textToSearch(
                library::entryFile(request.programFolder, request.library, name), pattern, exact ? &starts : nullptr);
            if (text) {
                QList<qsizetype> positions =
                    starts ? oneAfterAnother(*starts, request.needle.size()) : findOccurrences(*text, request.needle);
                if (!positions.isEmpty())
                    hit = Hit{i, name, *text, std::move(positions), request.needle.size()};
            }
        }
        {
            const std::lock_guard lock(mutex);
            slots[static_cast<size_t>(i)].hit = std::move(hit);
            slots[static_cast<size_t>(i)].done = true;
        }
        ready.notify_all();
        return true;
    };
    const int helpers = std::clamp(QThread::idealThreadCount() - 1, 0, std::min(total - 1, 7));
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(helpers));
    for (int k = 0; k < helpers; ++k)
        threads.emplace_back([&take] {
            while (take()) {
            }
        });

    bool completed = true;
    for (int i = 0; i < total; ++i) {
        Slot &slot = slots[static_cast<size_t>(i)];
        std::unique_lock lock(mutex);
        while (!slot.done && !cancel.load()) {
            // Work on the next entry rather than wait, while there is one.
            lock.unlock();
            const bool took = take();
            lock.lock();
            // cancel is set from another thread without a signal: look at it
            // now and then.
            if (!took && !slot.done && !cancel.load())
                ready.wait_for(lock, std::chrono::milliseconds(20));
        }
        if (cancel.load()) {
            completed = false;
            break;
        }
        const std::optional<Hit> hit = std::move(slot.hit);
        slot.hit.reset();
        lock.unlock();
        if (hit && found)
            found(*hit);
        if (progress)
            progress(i + 1, total);
    }
    stop.store(true);
    for (std::thread &t : threads)
        t.join();
    return completed && !cancel.load();
}

Hit loadEntry(const QString &programFolder, Library library, const QString &name, const QString &needle,
              TextCache &cache)
{
    Hit hit{0, name, {}, {}, needle.size()};
    if (!keylist::isGroupHeading(name))
        hit.text = cache.text(library::entryFile(programFolder, library, name));
    hit.positions = findOccurrences(hit.text, needle);
    return hit;
}

} // namespace librarysearch
