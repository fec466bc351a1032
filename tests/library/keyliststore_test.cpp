#include "library/keyliststore.h"

#include "core/gbkcodec.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class KeyListStore : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString file(const QString &name = u"zdxx.ini"_s) const { return m_dir.filePath(name); }
    void writeRaw(const QByteArray &bytes, const QString &name = u"zdxx.ini"_s) const
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray raw(const QString &name = u"zdxx.ini"_s) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

QStringList keysOf(const QList<KeyList::Entry> &list)
{
    QStringList out;
    for (const auto &e : list)
        out.append(e.key);
    return out;
}

QStringList valuesOf(const QList<KeyList::Entry> &list)
{
    QStringList out;
    for (const auto &e : list)
        out.append(e.value);
    return out;
}

} // namespace

TEST_F(KeyListStore, ReadsSectionInFileOrderWithTrailingBlanksRemovedFromKeys)
{
    writeRaw(Gbk::encode(u"[其他]\r\n1=x\r\n[法规类别]\r\n3  =丙\r\n1=甲\r\n2=乙\r\n"_s));
    const auto list = KeyList::readList(file(), u"法规类别"_s);
    EXPECT_EQ(keysOf(list), (QStringList{u"3"_s, u"1"_s, u"2"_s}));
    EXPECT_EQ(valuesOf(list), (QStringList{u"丙"_s, u"甲"_s, u"乙"_s}));
}

TEST_F(KeyListStore, BadFilesAreReadAsFarAsTheyGo)
{
    // Missing file, empty file, a section that is not there.
    EXPECT_TRUE(KeyList::readList(file(u"none.ini"_s), u"法规类别"_s).isEmpty());
    EXPECT_TRUE(KeyList::sectionNames(file(u"none.ini"_s)).isEmpty());
    writeRaw(QByteArray());
    EXPECT_TRUE(KeyList::readList(file(), u"法规类别"_s).isEmpty());
    // Lines without "=", a repeated key (first value wins), no final line break.
    writeRaw(Gbk::encode(u"[性别]\r\n1=男\r\n这一行没有等号\r\n1=重复\r\n=无键\r\n2=女"_s));
    const auto list = KeyList::readList(file(), u"性别"_s);
    EXPECT_EQ(keysOf(list), (QStringList{u"1"_s, u""_s, u"2"_s}));
    EXPECT_EQ(list.first().value, u"男"_s);
    EXPECT_EQ(list.last().value, u"女"_s);
}

TEST_F(KeyListStore, WriteAppendsNewKeysAndReplacesExistingOnesInPlace)
{
    writeRaw(Gbk::encode(u"[学历]\r\n1=大学本科\r\n2=高中\r\n\r\n[民族]\r\n1=汉族\r\n"_s));
    ASSERT_TRUE(KeyList::writeEntry(file(), u"学历"_s, u"3"_s, u"初中"_s));
    ASSERT_TRUE(KeyList::writeEntry(file(), u"学历"_s, u"1"_s, u"大学专科"_s));
    EXPECT_EQ(Gbk::decode(raw()), u"[学历]\r\n1=大学专科\r\n2=高中\r\n3=初中\r\n\r\n[民族]\r\n1=汉族\r\n"_s);

    // Missing section and missing file (and folder) are created.
    ASSERT_TRUE(KeyList::writeEntry(file(u"sub/new.ini"_s), u"谈话类型"_s, u"1"_s, u"询问"_s));
    EXPECT_EQ(KeyList::readList(file(u"sub/new.ini"_s), u"谈话类型"_s).size(), 1);
}

TEST_F(KeyListStore, DeleteRemovesOnlyThatKey)
{
    writeRaw(Gbk::encode(u"[a]\r\n1=x\r\n2=y\r\n[b]\r\n1=z\r\n"_s));
    ASSERT_TRUE(KeyList::deleteEntry(file(), u"a"_s, u"1"_s));
    EXPECT_EQ(keysOf(KeyList::readList(file(), u"a"_s)), QStringList{u"2"_s});
    EXPECT_EQ(KeyList::readList(file(), u"b"_s).size(), 1);
    EXPECT_EQ(KeyList::sectionNames(file()), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_TRUE(KeyList::deleteEntry(file(u"none.ini"_s), u"a"_s, u"1"_s));
    EXPECT_FALSE(QFile::exists(file(u"none.ini"_s)));
}

TEST_F(KeyListStore, DuplicateLookupMatchesKeyOrValue)
{
    const QList<KeyList::Entry> list{{u"1"_s, u"法一"_s}, {u"2"_s, u"法二"_s}};
    EXPECT_TRUE(KeyList::containsKeyOrValue(list, u"2"_s, u"新"_s));
    EXPECT_TRUE(KeyList::containsKeyOrValue(list, u"9"_s, u"法一"_s));
    EXPECT_FALSE(KeyList::containsKeyOrValue(list, u"3"_s, u"法三"_s));
}

TEST(KeyListTree, GroupSubGroupAndEntry)
{
    // 1 / 101 / 10101 with a heading as the value of 101.
    const QList<KeyList::Entry> list{{u"1"_s, u"法律"_s}, {u"101"_s, u"【监察】"_s}, {u"10101"_s, u"监察法"_s}};
    const auto tree = KeyList::buildTree(list);
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree[0].name, u"法律"_s);
    ASSERT_EQ(tree[0].children.size(), 1);
    EXPECT_TRUE(tree[0].children[0].isHeading());
    ASSERT_EQ(tree[0].children[0].children.size(), 1);
    EXPECT_EQ(tree[0].children[0].children[0].key, u"10101"_s);
    EXPECT_FALSE(tree[0].children[0].children[0].isHeading());
}

TEST(KeyListTree, ChildrenOnlyAfterParentAndOnlyUnderHeadings)
{
    const QList<KeyList::Entry> list{
        {u"102"_s, u"在父之前"_s},                        // precedes its parent: not placed
        {u"1"_s, u"甲组"_s},       {u"101"_s, u"乙法"_s}, // plain entry: gets no children
        {u"10101"_s, u"不挂"_s},   {u"103"_s, u"【丙组】"_s},
        {u"10301"_s, u"丁法"_s},   {u"1030101"_s, u"不挂二"_s}, // under a plain entry
        {u"1001"_s, u"三位差"_s},                               // three characters longer: not a child
        {u"2"_s, u"戊组"_s},       {u"201"_s, u"己法"_s},
        {u"104"_s, u"庚法"_s}, // after another group, still a child of 1
    };
    const auto tree = KeyList::buildTree(list);
    ASSERT_EQ(tree.size(), 2);
    QStringList underOne;
    for (const auto &c : tree[0].children)
        underOne.append(c.key);
    EXPECT_EQ(underOne, (QStringList{u"101"_s, u"103"_s, u"104"_s}));
    EXPECT_TRUE(tree[0].children[0].children.isEmpty());
    ASSERT_EQ(tree[0].children[1].children.size(), 1);
    EXPECT_TRUE(tree[0].children[1].children[0].children.isEmpty());
    ASSERT_EQ(tree[1].children.size(), 1);
    EXPECT_EQ(tree[1].children[0].name, u"己法"_s);
}

TEST_F(KeyListStore, EntryFilesAreGbkWithCrLfAndRoundTrip)
{
    const QString path = file(u"监察法.txt"_s);
    ASSERT_TRUE(KeyList::writeEntryLines(path, {u"第一条　总则"_s, QString(), u"第二条"_s}));
    EXPECT_EQ(raw(u"监察法.txt"_s), Gbk::encode(u"第一条　总则\r\n\r\n第二条\r\n"_s));
    bool exists = false;
    EXPECT_EQ(KeyList::readEntryText(path, &exists), u"第一条　总则\n\n第二条"_s);
    EXPECT_TRUE(exists);
    EXPECT_TRUE(KeyList::readEntryLines(file(u"none.txt"_s), &exists).isEmpty());
    EXPECT_FALSE(exists);
}

// The text of an entry is its lines joined with "\n", whatever the line ends.
TEST_F(KeyListStore, EntryTextIsTheLinesJoined)
{
    for (const QString &content :
         {u"第一条\r\n第二条\r\n"_s, u"甲\r乙\n\n丙"_s, u"\r\n"_s, u"\n\n"_s, u"末行\r\n\r\n"_s, QString()}) {
        writeRaw(Gbk::encode(content), u"条文.txt"_s);
        bool exists = false;
        EXPECT_EQ(KeyList::readEntryText(file(u"条文.txt"_s), &exists),
                  KeyList::readEntryLines(file(u"条文.txt"_s)).join(u'\n'))
            << content.toStdString();
        EXPECT_TRUE(exists);
    }
}

TEST(LibraryPaths, EntryFilesStayInsideTheirFolder)
{
    const QString home = u"/home/p"_s;
    EXPECT_EQ(LibraryFiles::entryFile(home, Library::Laws, u"监察法"_s), u"/home/p/法律法规/监察法.txt"_s);
    EXPECT_EQ(LibraryFiles::entryFile(home, Library::DocumentTemplates, u"立案.doc"_s), u"/home/p/呈报模板/立案.doc"_s);
    EXPECT_EQ(LibraryFiles::indexFile(home, Library::TalkTemplates), u"/home/p/提问模板/zdxx.ini"_s);
    for (const QString &bad : {u"../sys/zdxx"_s, u"a/b"_s, u"a\\b"_s, u".."_s, u"  "_s})
        EXPECT_TRUE(LibraryFiles::entryFile(home, Library::Laws, bad).isEmpty()) << qPrintable(bad);
}

class ShippedLibraries : public TestHome
{
};

TEST_F(ShippedLibraries, EveryListedEntryHasItsFileAndLawsHaveArticles)
{
    for (const Library lib : {Library::Laws, Library::CaseGuidance, Library::TalkTemplates}) {
        const auto list = KeyList::readList(LibraryFiles::indexFile(m_home, lib), LibraryFiles::sectionName(lib));
        ASSERT_FALSE(list.isEmpty()) << qPrintable(LibraryFiles::folderName(lib));
        for (const auto &e : list) {
            if (KeyList::isGroupHeading(e.value))
                continue;
            bool exists = false;
            const QString text = KeyList::readEntryText(LibraryFiles::entryFile(m_home, lib, e.value), &exists);
            EXPECT_TRUE(exists) << qPrintable(e.value);
            if (lib == Library::Laws) {
                EXPECT_GE(text.count(QRegularExpression(u"第[一二三四五六七八九十百零]+条"_s)), 3)
                    << qPrintable(e.value);
            }
        }
    }
    const auto types = dictionaryValues(LibraryFiles::indexFile(m_home, Library::TalkTemplates), u"谈话类型"_s);
    for (const QString &t : {u"一般谈话"_s, u"询问"_s, u"讯问"_s})
        EXPECT_TRUE(types.contains(t)) << qPrintable(t);
    EXPECT_FALSE(KeyList::readEntryLines(LibraryFiles::stockAnswersFile(m_home)).isEmpty());
    EXPECT_TRUE(QFile::exists(LibraryFiles::indexFile(m_home, Library::DocumentTemplates)));
    EXPECT_TRUE(QFile::exists(path(u"导出模板/zdxx.ini"_s)));
}
