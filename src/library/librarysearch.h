#pragma once

#include "library/keyliststore.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class MappedFile;

// The search over the law and case guidance libraries: the category tree shown
// beside the results, the search texts, finding every occurrence in an entry
// text, and a cache of the entry texts so that a search reads each file once.
namespace LibraryLookup {

// A node of the category tree; the root carries the section name and no key.
struct CategoryNode
{
    QString key;
    QString name;
    bool expanded = false;
    QList<CategoryNode> children;
};

// The tree of a key list: the root (captioned with the section name, expanded),
// the top-level groups under it (expanded, except the one with key "9") and
// their children as the key list numbers them.
CategoryNode categoryTree(const QString &sectionName, const QList<KeyList::Entry> &list);

// The entries a search goes through, in order: "全部" followed by every value
// of the list (group headings included: they have no text file).
QStringList searchableNames(const QList<KeyList::Entry> &list);

// The value of a number written in Chinese numerals: 十 10, 二十七 27,
// 一百零五 105, 一千零一 1001, 两百 200, 一百五 150 (as spoken), 一万零一
// 10001, or digit by digit without units (一〇五 105). Empty when the text is
// no such number (empty, 零 alone, 十十, 一百零, a unit out of order, other
// characters, or beyond 10^12).
std::optional<qint64> parseChineseNumeral(const QString &text);

// The search text of an article number typed as digits (also full-width) or
// in Chinese numerals, with or without the 第 and 条 around it: "第" +
// Chinese numeral + "条" in its usual form (10 and 一十 give 第十条, 105 and
// 一百零五 第一百零五条).
enum class ArticleFault { None, Empty, NotANumber, TooLarge };
QString articleSearchText(const QString &number, ArticleFault *fault = nullptr);

// Start positions of every occurrence of needle in text, from the start, each
// search continuing after the previous match. Latin letters match without
// regard to case, everything else exactly. An empty needle occurs nowhere.
QList<qsizetype> findOccurrences(const QString &text, const QString &needle);

// Entry texts by file path, kept until the file changes on disk (modification
// time or size). A missing file is an empty text. A file of GBK text made of
// ASCII and GBK pairs is kept as its bytes, searched as they are and decoded
// only when its text is asked for. Safe to use from several threads.
class TextCache
{
public:
    QString text(const QString &path);
    // Number of files held (for tests).
    qsizetype size() const;
    // Number of times a file was read from disk (for tests and benchmarks).
    qsizetype fileReads() const { return m_reads.load(); }

    // What is held for path: the bytes of a plain GBK file, and the text
    // once decoded (at once for any other file). With fresh true the file is
    // read anew (its bytes were found damaged).
    struct Held
    {
        std::shared_ptr<const MappedFile> bytes;
        QString text;
        bool decoded = false;
    };
    Held held(const QString &path, bool fresh = false);

private:
    struct Item
    {
        bool exists = false;
        qint64 modified = 0; // nanoseconds since the epoch
        qint64 bytes = -1;
        std::shared_ptr<const MappedFile> file; // a plain GBK file's bytes
        QString text;                           // the text, once decoded
        bool decoded = true;
    };
    mutable QMutex m_mutex;
    QHash<QString, Item> m_items;
    std::atomic<qsizetype> m_reads{0};
};

// One entry that holds the search text. The text and the places of the
// occurrences in it are worked out when first asked for (a tab shows them
// only once it is chosen); count is known at once.
class Hit
{
public:
    int index = 0; // position in the searched names
    QString name;
    qsizetype count = 0;        // number of occurrences
    qsizetype needleLength = 0; // length of each occurrence

    const QString &text() const;
    const QList<qsizetype> &positions() const;

    struct Body;
    std::shared_ptr<Body> body;
};

struct SearchRequest
{
    QString programFolder;
    Library library = Library::Laws;
    QStringList names; // searchableNames()
    QString needle;
};

// Goes through the names in order, calling found for each entry holding the
// needle and progress after each entry (done, total), both on the calling
// thread. The entries are read and searched on worker threads (one per core, four at most)
// ahead of the calls. Stops early when cancel becomes true; answers false then.
bool search(const SearchRequest &request, TextCache &cache, const std::atomic_bool &cancel,
            const std::function<void(const Hit &)> &found,
            const std::function<void(int done, int total)> &progress = {});

// One entry's text and the occurrences of needle in it (for showing a single
// entry).
Hit loadEntry(const QString &programFolder, Library library, const QString &name, const QString &needle,
              TextCache &cache);

} // namespace LibraryLookup
