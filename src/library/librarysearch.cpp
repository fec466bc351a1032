#include "library/librarysearch.h"

#include "core/utilities.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QStringMatcher>

#include <limits>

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

QString TextCache::text(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    const bool exists = info.isFile();
    const QDateTime modified = exists ? info.lastModified() : QDateTime();
    const qint64 bytes = exists ? info.size() : -1;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_items.constFind(path);
        if (it != m_items.cend() && it->exists == exists && it->modified == modified && it->bytes == bytes)
            return it->text;
    }
    Item item{exists, modified, bytes, {}};
    if (exists) {
        item.text = keylist::readEntryText(path);
        ++m_reads;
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
    for (int i = 0; i < total; ++i) {
        if (cancel.load())
            return false;
        const QString &name = request.names[i];
        if (!keylist::isGroupHeading(name)) {
            const QString text = cache.text(library::entryFile(request.programFolder, request.library, name));
            QList<qsizetype> positions = findOccurrences(text, request.needle);
            if (!positions.isEmpty() && found)
                found(Hit{i, name, text, std::move(positions), request.needle.size()});
        }
        if (progress)
            progress(i + 1, total);
    }
    return !cancel.load();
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
