#include "library/librarysearch.h"

#include "core/gbkcodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace librarysearch;

namespace {

TEST(ArticleSearchText, WritesTheNumberInChineseNumerals)
{
    const struct
    {
        QString digits;
        QString text;
    } cases[] = {
        {u"1"_s, u"第一条"_s},
        {u"10"_s, u"第十条"_s},
        {u"12"_s, u"第十二条"_s},
        {u"20"_s, u"第二十条"_s},
        {u"99"_s, u"第九十九条"_s},
        {u"100"_s, u"第一百条"_s},
        {u"105"_s, u"第一百零五条"_s},
        {u"110"_s, u"第一百一十条"_s},
        {u"1000"_s, u"第一千条"_s},
        {u"1001"_s, u"第一千零一条"_s},
        {u"1010"_s, u"第一千零一十条"_s},
        {u"9999"_s, u"第九千九百九十九条"_s},
        {u"10000"_s, u"第一万条"_s},
        {u"0012"_s, u"第十二条"_s},
        {u"2147483647"_s, u"第二十一亿四千七百四十八万三千六百四十七条"_s},
    };
    for (const auto &c : cases) {
        ArticleFault fault = ArticleFault::Empty;
        EXPECT_EQ(articleSearchText(c.digits, &fault), c.text) << c.digits.toStdString();
        EXPECT_EQ(fault, ArticleFault::None) << c.digits.toStdString();
    }
}

TEST(ArticleSearchText, RefusesWhatIsNoIntegerNumber)
{
    const struct
    {
        QString digits;
        ArticleFault fault;
    } cases[] = {
        {u""_s, ArticleFault::Empty},
        {u"  "_s, ArticleFault::Empty},
        {u"2147483648"_s, ArticleFault::TooLarge},
        {u"99999999999999999999999"_s, ArticleFault::TooLarge},
        {u"1a"_s, ArticleFault::NotANumber},
        {u"-5"_s, ArticleFault::NotANumber},
    };
    for (const auto &c : cases) {
        ArticleFault fault = ArticleFault::None;
        EXPECT_TRUE(articleSearchText(c.digits, &fault).isEmpty()) << c.digits.toStdString();
        EXPECT_EQ(fault, c.fault) << c.digits.toStdString();
    }
}

TEST(FindOccurrences, LatinWithoutRegardToCaseChineseExactly)
{
    const struct
    {
        QString text;
        QString needle;
        QList<qsizetype> positions;
    } cases[] = {
        {u"Abc abc ABC"_s, u"abc"_s, {0, 4, 8}},
        {u"刑法Article第十条ARTICLE"_s, u"aRtIcLe"_s, {2, 12}},
        // 10 searches for 第十条: not 第一十条, but the start of 第十条之一.
        {u"第十条之一 第一十条 第十条"_s, u"第十条"_s, {0, 11}},
        {u"監察 监察"_s, u"监察"_s, {3}},
        {u"ＡＢ ａｂ"_s, u"ａｂ"_s, {0, 3}},
        // Each search continues after the previous match.
        {u"aaaaa"_s, u"aa"_s, {0, 2}},
        {u"贪污贪污贪"_s, u"贪污贪"_s, {0}},
        {u"没有"_s, u"受贿"_s, {}},
        {u"abc"_s, u""_s, {}},
        {u""_s, u"a"_s, {}},
        {u"第十"_s, u"第十条"_s, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(findOccurrences(c.text, c.needle), c.positions)
            << c.text.toStdString() << " / " << c.needle.toStdString();
}

QList<keylist::Entry> entries(const QList<QPair<QString, QString>> &pairs)
{
    QList<keylist::Entry> out;
    for (const auto &p : pairs)
        out.append({p.first, p.second});
    return out;
}

TEST(CategoryTree, RootAndTopGroupsExpandedExceptKeyNine)
{
    const auto list = entries({{u"1"_s, u"【法律】"_s},
                               {u"101"_s, u"监察法"_s},
                               {u"102"_s, u"【刑事】"_s},
                               {u"10201"_s, u"刑法"_s},
                               {u"9"_s, u"【其他】"_s},
                               {u"901"_s, u"通知"_s},
                               {u"2"_s, u"【党内法规】"_s},
                               {u"201"_s, u"条例"_s},
                               {u"20101"_s, u"不是子项"_s}});
    const CategoryNode root = categoryTree(u"法规类别"_s, list);
    EXPECT_EQ(root.name, u"法规类别"_s);
    EXPECT_TRUE(root.expanded);
    ASSERT_EQ(root.children.size(), 3);
    const struct
    {
        QString name;
        bool expanded;
        QStringList children;
    } tops[] = {{u"【法律】"_s, true, {u"监察法"_s, u"【刑事】"_s}},
                {u"【其他】"_s, false, {u"通知"_s}},
                {u"【党内法规】"_s, true, {u"条例"_s}}};
    for (int i = 0; i < 3; ++i) {
        const CategoryNode &n = root.children[i];
        EXPECT_EQ(n.name, tops[i].name);
        EXPECT_EQ(n.expanded, tops[i].expanded) << n.name.toStdString();
        QStringList names;
        for (const CategoryNode &c : n.children)
            names.append(c.name);
        EXPECT_EQ(names, tops[i].children);
    }
    // A heading receives children; an entry (条例) does not.
    ASSERT_EQ(root.children[0].children[1].children.size(), 1);
    EXPECT_EQ(root.children[0].children[1].children[0].name, u"刑法"_s);
    EXPECT_TRUE(root.children[2].children[0].children.isEmpty());

    EXPECT_EQ(searchableNames(list).first(), u"全部"_s);
    EXPECT_EQ(searchableNames(list).size(), list.size() + 1);
    EXPECT_TRUE(categoryTree(u"典型类案"_s, {}).children.isEmpty());
}

class LibraryFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(library::folderName(Library::Laws)));
    }
    QString entryPath(const QString &name) const { return library::entryFile(m_dir.path(), Library::Laws, name); }
    void writeEntry(const QString &name, const QString &text) const
    {
        ASSERT_TRUE(gbk::writeTextFile(entryPath(name), text));
    }
    SearchRequest request(const QStringList &names, const QString &needle) const
    {
        return {m_dir.path(), Library::Laws, names, needle};
    }
    QTemporaryDir m_dir;
};

TEST_F(LibraryFolder, SearchFindsEntriesInListOrderAndSkipsHeadingsAndMissingFiles)
{
    writeEntry(u"刑法"_s, u"第三百八十五条　受贿罪。\r\n受贿的，依照第三百八十六条处罚。\r\n"_s);
    writeEntry(u"监察法"_s, u"没有这个词。\r\n"_s);
    writeEntry(u"【法律】"_s, u"受贿\r\n"_s); // a heading never gives a result
    writeEntry(u"条例"_s, u"收受礼金、受贿。"_s);
    TextCache cache;
    std::atomic_bool cancel{false};
    QList<Hit> hits;
    QList<int> progress;
    const bool completed = search(
        request({u"全部"_s, u"【法律】"_s, u"刑法"_s, u"缺少的文件"_s, u"监察法"_s, u"条例"_s}, u"受贿"_s), cache,
        cancel, [&hits](const Hit &h) { hits.append(h); },
        [&progress](int done, int total) {
            EXPECT_EQ(total, 6);
            progress.append(done);
        });
    EXPECT_TRUE(completed);
    EXPECT_EQ(progress, (QList<int>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].name, u"刑法"_s);
    EXPECT_EQ(hits[0].index, 2);
    EXPECT_EQ(hits[0].positions, (QList<qsizetype>{8, 13}));
    EXPECT_EQ(hits[0].text.mid(hits[0].positions[1], 2), u"受贿"_s); // positions count "\n" once
    EXPECT_EQ(hits[1].name, u"条例"_s);
    EXPECT_EQ(hits[1].needleLength, 2);

    // A missing entry is an empty text, shown without highlighting.
    const Hit missing = loadEntry(m_dir.path(), Library::Laws, u"缺少的文件"_s, {}, cache);
    EXPECT_TRUE(missing.text.isEmpty());
    EXPECT_TRUE(loadEntry(m_dir.path(), Library::Laws, u"缺少的文件"_s, u"受贿"_s, cache).positions.isEmpty());
    // A name that cannot be a file name reads nothing outside the folder.
    EXPECT_TRUE(loadEntry(m_dir.path(), Library::Laws, u"../刑法"_s, {}, cache).text.isEmpty());
}

TEST_F(LibraryFolder, CancelStopsTheSearch)
{
    writeEntry(u"甲"_s, u"受贿"_s);
    writeEntry(u"乙"_s, u"受贿"_s);
    TextCache cache;
    std::atomic_bool cancel{false};
    int found = 0;
    const bool completed = search(request({u"甲"_s, u"乙"_s}, u"受贿"_s), cache, cancel, [&](const Hit &) {
        ++found;
        cancel = true;
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(found, 1);
}

TEST_F(LibraryFolder, CacheReadsEachFileOnceUntilItChanges)
{
    writeEntry(u"刑法"_s, u"旧的文字"_s);
    TextCache cache;
    EXPECT_EQ(cache.text(entryPath(u"刑法"_s)), u"旧的文字"_s);
    EXPECT_EQ(cache.text(entryPath(u"刑法"_s)), u"旧的文字"_s);
    EXPECT_EQ(cache.fileReads(), 1);

    writeEntry(u"刑法"_s, u"新的文字，受贿"_s);
    EXPECT_EQ(cache.text(entryPath(u"刑法"_s)), u"新的文字，受贿"_s);
    EXPECT_EQ(cache.fileReads(), 2);

    ASSERT_TRUE(QFile::remove(entryPath(u"刑法"_s)));
    EXPECT_TRUE(cache.text(entryPath(u"刑法"_s)).isEmpty());
    writeEntry(u"刑法"_s, u"又有了"_s);
    EXPECT_EQ(cache.text(entryPath(u"刑法"_s)), u"又有了"_s);
}

} // namespace
