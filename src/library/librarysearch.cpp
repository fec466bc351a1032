#include "library/librarysearch.h"

#include <optional>

#include "core/bytevectors.h"
#include "core/gbkcodec.h"
#include "core/gbkscan.h"
#include "core/utilities.h"
#include "library/mappedfile.h"

#include <QFile>
#include <QMutexLocker>
#include <QStringMatcher>
#include <QThread>

#include <algorithm>
#include <bit>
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

namespace LibraryLookup {

namespace {

CategoryNode toCategory(const KeyList::TreeNode &node)
{
    CategoryNode out{node.key, node.name, false, {}};
    out.children.reserve(node.children.size());
    for (const KeyList::TreeNode &child : node.children)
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

bool caseless(QChar c)
{
    static const CaselessCharacters table;
    return table.contains(c);
}

// The bytes of one character in a plain GBK file.
QByteArray characterBytes(QChar c)
{
    return c.unicode() < 0x80 ? QByteArray(1, static_cast<char>(c.unicode())) : Gbk::encodePairs(QString(c));
}

// The bytes of every ASCII or GBK pair character that has a case, by the
// character it folds to.
const QHash<char16_t, QList<QByteArray>> &casedCharacters()
{
    static const QHash<char16_t, QList<QByteArray>> table = [] {
        QHash<char16_t, QList<QByteArray>> out;
        auto add = [&out](QChar c, QByteArray bytes) {
            if (!caseless(c))
                out[c.toCaseFolded().unicode()].append(std::move(bytes));
        };
        for (int b = 0; b < 0x80; ++b)
            add(QChar(b), QByteArray(1, static_cast<char>(b)));
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (const char16_t u = Gbk::pairCharacter(lead, trail)) {
                    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                    add(QChar(u), QByteArray(pair, 2));
                }
            }
        }
        return out;
    }();
    return table;
}

// The byte values looked for at the first and at the last byte of an
// occurrence (at most four of each).
struct EndBytes
{
    unsigned char first[4] = {}, last[4] = {};
    int firsts = 0, lasts = 0;
};

// Calls consider(at) for each offset at, from 0 on in steps of the vector
// width, whose first and last bytes are among the end bytes; answers the
// offset from which the rest is to be looked at byte by byte.
template <typename Ops, typename Consider>
[[gnu::always_inline]] inline qsizetype scanBlocks(const unsigned char *bytes, qsizetype size, qsizetype length,
                                                   const EndBytes &ends, Consider &consider)
{
    using V = typename Ops::Vector;
    V first[4], last[4];
    for (int i = 0; i < ends.firsts; ++i)
        first[i] = Ops::splat(ends.first[i]);
    for (int i = 0; i < ends.lasts; ++i)
        last[i] = Ops::splat(ends.last[i]);
    qsizetype at = 0;
    for (; at + length - 1 + Ops::width <= size; at += Ops::width) {
        const V head = Ops::load(bytes + at);
        const V tail = Ops::load(bytes + at + length - 1);
        V a = Ops::equal(head, first[0]);
        for (int i = 1; i < ends.firsts; ++i)
            a = Ops::either(a, Ops::equal(head, first[i]));
        V b = Ops::equal(tail, last[0]);
        for (int i = 1; i < ends.lasts; ++i)
            b = Ops::either(b, Ops::equal(tail, last[i]));
        for (quint32 mask = Ops::bits(Ops::both(a, b)); mask; mask &= mask - 1)
            consider(at + std::countr_zero(mask));
    }
    return at;
}

#ifdef QINDRAL_HAVE_AVX2
template <typename Consider>
QINDRAL_AVX2_FUNCTION qsizetype scanAvx2(const unsigned char *bytes, qsizetype size, qsizetype length,
                                         const EndBytes &ends, Consider &consider)
{
    return scanBlocks<ByteVectors::Avx2>(bytes, size, length, ends, consider);
}
#endif

// A needle as bytes of a plain GBK file (Gbk::isPlainPairs()): for each of its
// characters, the bytes of every character that it matches there. Such a text
// holds the needle at a character exactly where its bytes hold one of these
// byte strings at the start of a character.
class NeedleBytes
{
public:
    explicit NeedleBytes(const QString &needle)
    {
        const bool anyCase = hasCasedLetters(needle);
        for (const QChar c : needle) {
            // Line ends are turned when the text is decoded.
            if (c == u'\r' || c == u'\n' || c.isSurrogate())
                return;
        }
        for (const QChar c : needle) {
            QList<QByteArray> forms;
            if (!anyCase || caseless(c)) {
                const QByteArray own = characterBytes(c);
                if (!own.isEmpty())
                    forms.append(own);
            } else {
                forms = casedCharacters().value(c.toCaseFolded().unicode());
            }
            if (forms.isEmpty()) {
                m_never = true; // no character of such a text matches it
            } else {
                for (const QByteArray &f : forms) {
                    if (f.size() != forms.first().size())
                        return; // the text must be searched as text
                }
                m_units.append({m_length, std::move(forms)});
                m_length += m_units.last().forms.first().size();
            }
        }
        m_usable = !needle.isEmpty();
        if (m_never || !m_usable)
            return;
        m_exact = true;
        for (const Unit &u : m_units) {
            m_exact = m_exact && u.forms.size() == 1;
            m_bytes += u.forms.first();
        }
        // Offsets are then looked at by vector only with few end bytes.
        QList<unsigned char> first, last;
        for (const QByteArray &f : m_units.first().forms)
            addValue(first, static_cast<unsigned char>(f.front()));
        for (const QByteArray &f : m_units.last().forms)
            addValue(last, static_cast<unsigned char>(f.back()));
        if (first.size() <= 4 && last.size() <= 4) {
            for (const unsigned char v : first)
                m_ends.first[m_ends.firsts++ & 3] = v;
            for (const unsigned char v : last)
                m_ends.last[m_ends.lasts++ & 3] = v;
        }
    }

    // False when the needle must be searched in the decoded text.
    bool usable() const { return m_usable; }

    // The occurrences of the needle in bytes that are plain GBK, from the
    // start, each after the previous one: their number, and their byte
    // offsets where offsets is given.
    qsizetype find(const char *data, qsizetype size, QList<qsizetype> *offsets = nullptr) const
    {
        if (m_never || !m_usable || size < m_length)
            return 0;
        qsizetype count = 0;
        qsizetype next = 0; // where the next occurrence may start: a character starts there
        auto consider = [&](qsizetype at) {
            if (at < next || !matchesAt(data + at) || !Gbk::startsCharacter(data, at, next))
                return;
            ++count;
            if (offsets)
                offsets->append(at);
            next = at + m_length;
        };
        qsizetype at = 0;
        const auto *bytes = reinterpret_cast<const unsigned char *>(data);
        if (m_ends.firsts > 0 && m_ends.lasts > 0) {
#ifdef QINDRAL_HAVE_AVX2
            if (ByteVectors::hasAvx2())
                at = scanAvx2(bytes, size, m_length, m_ends, consider);
            else
#endif
#ifdef __SSE2__
                at = scanBlocks<ByteVectors::Sse2>(bytes, size, m_length, m_ends, consider);
#endif
        }
        for (; at + m_length <= size; ++at)
            consider(at);
        return count;
    }

private:
    struct Unit
    {
        qsizetype offset;
        QList<QByteArray> forms;
    };

    static void addValue(QList<unsigned char> &values, unsigned char v)
    {
        if (!values.contains(v))
            values.append(v);
    }

    bool matchesAt(const char *p) const
    {
        if (m_exact)
            return std::memcmp(p, m_bytes.constData(), static_cast<size_t>(m_length)) == 0;
        for (const Unit &u : m_units) {
            const auto same = [&](const QByteArray &f) {
                return std::memcmp(p + u.offset, f.constData(), static_cast<size_t>(f.size())) == 0;
            };
            if (std::none_of(u.forms.begin(), u.forms.end(), same))
                return false;
        }
        return true;
    }

    QList<Unit> m_units;
    qsizetype m_length = 0;
    bool m_usable = false;
    bool m_never = false;
    bool m_exact = false;
    QByteArray m_bytes; // the first form of each character
    EndBytes m_ends;
};

} // namespace

CategoryNode categoryTree(const QString &sectionName, const QList<KeyList::Entry> &list)
{
    CategoryNode root{QString(), sectionName, true, {}};
    for (const KeyList::TreeNode &top : KeyList::buildTree(list)) {
        CategoryNode node = toCategory(top);
        node.expanded = node.key != u"9"_s;
        root.children.append(node);
    }
    return root;
}

QStringList searchableNames(const QList<KeyList::Entry> &list)
{
    QStringList names{u"全部"_s};
    names.reserve(list.size() + 1);
    for (const KeyList::Entry &e : list)
        names.append(e.value);
    return names;
}

namespace {

int chineseDigit(QChar c)
{
    static const QString digits = u"零一二三四五六七八九"_s;
    if (c == u'〇')
        return 0;
    if (c == u'两')
        return 2;
    return int(digits.indexOf(c));
}

int chineseUnit(QChar c)
{
    return c == u'十' ? 10 : c == u'百' ? 100 : c == u'千' ? 1000 : 0;
}

qint64 chineseBigUnit(QChar c)
{
    return c == u'万' ? 10000 : c == u'亿' ? 100000000 : 0;
}

// Digits (ASCII or full-width) as ASCII; empty when there is anything else.
QString asciiDigits(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            out += c;
        else if (c >= QChar(0xFF10) && c <= QChar(0xFF19))
            out += QChar(u'0' + (c.unicode() - 0xFF10));
        else
            return {};
    }
    return out;
}

} // namespace

namespace {

// A numeral of Chinese digits alone, read digit by digit: 一〇五 (not starting
// with 零, at most 12 digits).
std::optional<qint64> digitByDigit(const QString &text)
{
    if (chineseDigit(text.front()) == 0)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text)
        value = value * 10 + chineseDigit(c);
    return text.size() <= 12 ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

std::optional<qint64> parseChineseNumeral(const QString &text)
{
    constexpr qint64 kLimit = 1000000000000; // 10^12
    if (text.isEmpty() || text.size() > 32)
        return std::nullopt;
    bool hasUnit = false;
    for (const QChar c : text) {
        if (chineseUnit(c) || chineseBigUnit(c))
            hasUnit = true;
        else if (chineseDigit(c) < 0)
            return std::nullopt;
    }
    if (!hasUnit)
        return digitByDigit(text);
    qint64 total = 0;
    qint64 section = 0;   // the part below the last 万 / 亿
    int digit = -1;       // a digit waiting for its unit
    int lastUnit = 10000; // units within a section come in falling order
    qint64 lastBig = 0;   // so do 万 and 亿 (0: none yet)
    bool zeroSinceUnit = false;
    bool afterUnit = false;      // the character before was a unit
    bool digitAfterUnit = false; // the waiting digit came straight after one
    for (const QChar c : text) {
        if (const int d = chineseDigit(c); d >= 0) {
            if (digit > 0)
                return std::nullopt; // two digits in a row (二三)
            if (d == 0) {
                if (digit == 0 || section + total == 0)
                    return std::nullopt; // 零零, or a leading 零
                zeroSinceUnit = true;
            }
            digit = d;
            digitAfterUnit = afterUnit;
            afterUnit = false;
        } else if (const int u = chineseUnit(c); u > 0) {
            if (u >= lastUnit || digit == 0)
                return std::nullopt; // 十百, 零十
            if (digit < 0 && !(u == 10 && section == 0 && total == 0 && !zeroSinceUnit))
                return std::nullopt; // a unit without its digit, except a leading 十
            section += qint64(digit < 0 ? 1 : digit) * u;
            digit = -1;
            lastUnit = u;
            zeroSinceUnit = false;
            afterUnit = true;
        } else {
            const qint64 big = chineseBigUnit(c);
            if ((lastBig && big >= lastBig) || digit == 0)
                return std::nullopt;
            section += digit > 0 ? digit : 0;
            if (section == 0)
                return std::nullopt; // 万 without a number before it
            total += section * big;
            section = 0;
            digit = -1;
            lastUnit = 10000;
            lastBig = big;
            zeroSinceUnit = false;
            afterUnit = true;
        }
        if (total + section >= kLimit)
            return std::nullopt;
    }
    if (digit == 0)
        return std::nullopt; // a trailing 零 (一百零)
    if (digit > 0) {
        // 一百五 is 150 and 一万五 15000 as spoken; after a 零 (一百零五) the
        // digit is the ones.
        if (digitAfterUnit && lastUnit >= 100 && lastUnit < 10000)
            section += qint64(digit) * (lastUnit / 10);
        else if (digitAfterUnit && lastUnit == 10000 && lastBig > 0)
            total += qint64(digit) * (lastBig / 10);
        else
            section += digit;
    }
    total += section;
    if (total <= 0 || total >= kLimit)
        return std::nullopt;
    return total;
}

QString articleSearchText(const QString &number, ArticleFault *fault)
{
    auto fail = [fault](ArticleFault f) {
        if (fault)
            *fault = f;
        return QString();
    };
    QString t = number;
    t.remove(u' ');
    t.remove(QChar(0x3000));
    if (t.startsWith(u'第'))
        t.remove(0, 1);
    if (t.endsWith(u'条'))
        t.chop(1);
    if (t.isEmpty())
        return fail(number.trimmed().isEmpty() ? ArticleFault::Empty : ArticleFault::NotANumber);
    qlonglong n = 0;
    if (const QString digits = asciiDigits(t); !digits.isEmpty()) {
        bool ok = false;
        n = digits.toLongLong(&ok);
        if (!ok || n > std::numeric_limits<int>::max())
            return fail(ArticleFault::TooLarge);
    } else if (const std::optional<qint64> value = parseChineseNumeral(t)) {
        if (*value > std::numeric_limits<int>::max())
            return fail(ArticleFault::TooLarge);
        n = *value;
    } else {
        // Chinese numerals too large for the parser are still numbers.
        bool numerals = true;
        for (const QChar c : t)
            numerals = numerals && (chineseDigit(c) >= 0 || chineseUnit(c) || chineseBigUnit(c));
        return fail(numerals && t.size() > 12 ? ArticleFault::TooLarge : ArticleFault::NotANumber);
    }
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

TextCache::Held TextCache::held(const QString &path, bool fresh)
{
    if (path.isEmpty())
        return {{}, {}, true};
    auto stamp = [&path](Item *item) {
        struct stat info;
        item->exists = ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
        item->modified = item->exists ? modifiedNanoseconds(info) : 0;
        item->bytes = item->exists ? qint64(info.st_size) : -1;
    };
    bool known = false;
    if (!fresh) {
        QMutexLocker lock(&m_mutex);
        known = m_items.contains(path);
    }
    Item item;
    if (known) {
        stamp(&item);
        QMutexLocker lock(&m_mutex);
        const auto it = m_items.constFind(path);
        if (it != m_items.cend() && it->exists == item.exists && it->modified == item.modified &&
            it->bytes == item.bytes)
            return {it->file, it->text, it->decoded};
    }
    // A file not held yet is opened at once: its times come with it.
    std::shared_ptr<const MappedFile> file = MappedFile::open(path, !fresh);
    ++m_reads;
    if (file) {
        item.exists = true;
        item.modified = file->modified();
        item.bytes = file->statedSize();
        bool plain;
        {
            const ReadGuard guard(*file);
            plain = Gbk::isPlainPairs(file->data(), file->size());
            if (!plain)
                item.text = Gbk::decodeLines(file->bytes());
        }
        if (file->damaged()) // cut short while read
            return held(path, true);
        if (plain) {
            item.file = std::move(file);
            item.decoded = false;
        }
    } else {
        stamp(&item); // missing, or there and unreadable: an empty text either way
    }
    QMutexLocker lock(&m_mutex);
    m_items.insert(path, item);
    return {item.file, item.text, item.decoded};
}

QString TextCache::text(const QString &path)
{
    for (bool fresh = false;; fresh = true) {
        const Held h = held(path, fresh);
        if (h.decoded)
            return h.text;
        QString text;
        {
            const ReadGuard guard(*h.bytes);
            text = Gbk::decodeLines(h.bytes->bytes());
        }
        if (h.bytes->damaged())
            continue;
        // Kept beside the bytes while the file stays as it is.
        QMutexLocker lock(&m_mutex);
        const auto it = m_items.find(path);
        if (it != m_items.end() && it->file == h.bytes) {
            it->text = text;
            it->decoded = true;
        }
        return text;
    }
}

qsizetype TextCache::size() const
{
    QMutexLocker lock(&m_mutex);
    return m_items.size();
}

struct Hit::Body
{
    // Until resolved: the bytes the occurrences were counted in.
    std::shared_ptr<const MappedFile> bytes;
    QString path;
    QString needle;
    QMutex mutex;
    bool resolved = false;
    QString text;
    QList<qsizetype> positions;

    void resolve()
    {
        QMutexLocker lock(&mutex);
        if (resolved)
            return;
        resolved = true;
        bool decoded = false;
        {
            const ReadGuard guard(*bytes);
            QList<qsizetype> offsets;
            NeedleBytes(needle).find(bytes->data(), bytes->size(), &offsets);
            decoded = Gbk::decodePairLines(bytes->bytes(), offsets, &text, &positions);
        }
        if (bytes->damaged() || !decoded) {
            // The file changed under the bytes: its text as it is now.
            text = Gbk::decodeLines(Gbk::readFileBytes(path));
            positions = findOccurrences(text, needle);
        }
        bytes.reset();
    }
};

namespace {

Hit decodedHit(int index, const QString &name, const QString &text, const QString &needle)
{
    auto body = std::make_shared<Hit::Body>();
    body->resolved = true;
    body->text = text;
    body->positions = findOccurrences(text, needle);
    Hit hit{index, name, body->positions.size(), needle.size(), {}};
    hit.body = std::move(body);
    return hit;
}

// The entry at path searched for needle; nothing when it does not hold it.
std::optional<Hit> searchEntry(TextCache &cache, int index, const QString &name, const QString &path,
                               const QString &needle, const NeedleBytes &inBytes)
{
    for (bool fresh = false;; fresh = true) {
        const TextCache::Held held = cache.held(path, fresh);
        if (!held.bytes || !inBytes.usable()) {
            Hit hit = decodedHit(index, name, held.decoded ? held.text : cache.text(path), needle);
            return hit.count > 0 ? std::optional<Hit>(std::move(hit)) : std::nullopt;
        }
        qsizetype count;
        {
            const ReadGuard guard(*held.bytes);
            count = inBytes.find(held.bytes->data(), held.bytes->size());
        }
        if (held.bytes->damaged())
            continue;
        if (count == 0)
            return std::nullopt;
        auto body = std::make_shared<Hit::Body>();
        body->bytes = held.bytes;
        body->path = path;
        body->needle = needle;
        Hit hit{index, name, count, needle.size(), {}};
        hit.body = std::move(body);
        return hit;
    }
}

} // namespace

const QString &Hit::text() const
{
    static const QString none;
    if (!body)
        return none;
    body->resolve();
    return body->text;
}

const QList<qsizetype> &Hit::positions() const
{
    static const QList<qsizetype> none;
    if (!body)
        return none;
    body->resolve();
    return body->positions;
}

bool search(const SearchRequest &request, TextCache &cache, const std::atomic_bool &cancel,
            const std::function<void(const Hit &)> &found, const std::function<void(int, int)> &progress)
{
    const int total = static_cast<int>(request.names.size());
    if (total == 0)
        return !cancel.load();
    const NeedleBytes inBytes(request.needle);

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
        if (!KeyList::isGroupHeading(name) && !request.needle.isEmpty()) {
            hit = searchEntry(cache, i, name, LibraryFiles::entryFile(request.programFolder, request.library, name),
                              request.needle, inBytes);
        }
        {
            const std::lock_guard lock(mutex);
            slots[static_cast<size_t>(i)].hit = std::move(hit);
            slots[static_cast<size_t>(i)].done = true;
        }
        ready.notify_all();
        return true;
    };
    // Mapping the files takes a lock of the whole process in the kernel: past
    // four threads a search takes longer, not shorter.
    const int helpers = std::clamp(QThread::idealThreadCount() - 1, 0, std::min(total - 1, 3));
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
    const QString text =
        KeyList::isGroupHeading(name) ? QString() : cache.text(LibraryFiles::entryFile(programFolder, library, name));
    return decodedHit(0, name, text, needle);
}

} // namespace LibraryLookup
