#include "library/librarysearch.h"

#include "core/bytevectors.h"
#include "core/gbkcodec.h"
#include "core/gbkscan.h"
#include "library/mappedfile.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>
#include <random>

using namespace Qt::StringLiterals;
using namespace LibraryLookup;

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
        // Chinese numerals give the usual form; full-width digits; 第 and 条 typed too.
        {u"二十七"_s, u"第二十七条"_s},
        {u"一十"_s, u"第十条"_s},
        {u"一千零一"_s, u"第一千零一条"_s},
        {u"２７"_s, u"第二十七条"_s},
        {u"第二十七条"_s, u"第二十七条"_s},
        {u" 27 "_s, u"第二十七条"_s},
    };
    for (const auto &c : cases) {
        ArticleFault fault = ArticleFault::Empty;
        EXPECT_EQ(articleSearchText(c.digits, &fault), c.text) << c.digits.toStdString();
        EXPECT_EQ(fault, ArticleFault::None) << c.digits.toStdString();
    }
}

TEST(ChineseNumeral, ReadsNumbersAsWrittenAndSpokenAndRefusesTheRest)
{
    const struct
    {
        QString text;
        std::optional<qint64> value;
    } cases[] = {
        {u"一"_s, 1},
        {u"十"_s, 10},
        {u"十五"_s, 15},
        {u"一十"_s, 10},
        {u"二十"_s, 20},
        {u"二十七"_s, 27},
        {u"九十九"_s, 99},
        {u"一百"_s, 100},
        {u"一百零五"_s, 105},
        {u"一百一十"_s, 110},
        {u"一百五"_s, 150},
        {u"两百"_s, 200},
        {u"一千"_s, 1000},
        {u"一千零一"_s, 1001},
        {u"一千零一十"_s, 1010},
        {u"一千零五十"_s, 1050},
        {u"三千二百"_s, 3200},
        {u"九千九百九十九"_s, 9999},
        {u"一万"_s, 10000},
        {u"一万零一"_s, 10001},
        {u"一万五"_s, 15000},
        {u"十万"_s, 100000},
        {u"二十一亿四千七百四十八万三千六百四十七"_s, 2147483647},
        {u"一〇五"_s, 105},
        {u"二七"_s, 27},
        {u""_s, std::nullopt},
        {u"零"_s, std::nullopt},
        {u"零五"_s, std::nullopt},
        {u"十十"_s, std::nullopt},
        {u"百"_s, std::nullopt},
        {u"一百零"_s, std::nullopt},
        {u"一百零零五"_s, std::nullopt},
        {u"十百"_s, std::nullopt},
        {u"二三十"_s, std::nullopt},
        {u"一零十"_s, std::nullopt},
        {u"万"_s, std::nullopt},
        {u"一万万"_s, std::nullopt},
        {u"二十x"_s, std::nullopt},
        {u"27"_s, std::nullopt},
        {u"一万亿"_s, std::nullopt}, // 10^12: beyond
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseChineseNumeral(c.text), c.value) << c.text.toStdString();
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
        {u"二十x"_s, ArticleFault::NotANumber},
        {u"2十"_s, ArticleFault::NotANumber},
        {u"第条"_s, ArticleFault::NotANumber},
        {u"三十亿"_s, ArticleFault::TooLarge},
        {u"九九九九九九九九九九九九九"_s, ArticleFault::TooLarge},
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

QList<KeyList::Entry> entries(const QList<QPair<QString, QString>> &pairs)
{
    QList<KeyList::Entry> out;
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
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(LibraryFiles::folderName(Library::Laws)));
    }
    QString entryPath(const QString &name) const { return LibraryFiles::entryFile(m_dir.path(), Library::Laws, name); }
    void writeEntry(const QString &name, const QString &text) const
    {
        ASSERT_TRUE(Gbk::writeTextFile(entryPath(name), text));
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
    EXPECT_EQ(hits[0].positions(), (QList<qsizetype>{8, 13}));
    EXPECT_EQ(hits[0].text().mid(hits[0].positions()[1], 2), u"受贿"_s); // positions count "\n" once
    EXPECT_EQ(hits[1].name, u"条例"_s);
    EXPECT_EQ(hits[1].needleLength, 2);

    // A missing entry is an empty text, shown without highlighting.
    const Hit missing = loadEntry(m_dir.path(), Library::Laws, u"缺少的文件"_s, {}, cache);
    EXPECT_TRUE(missing.text().isEmpty());
    EXPECT_TRUE(loadEntry(m_dir.path(), Library::Laws, u"缺少的文件"_s, u"受贿"_s, cache).positions().isEmpty());
    // A name that cannot be a file name reads nothing outside the folder.
    EXPECT_TRUE(loadEntry(m_dir.path(), Library::Laws, u"../刑法"_s, {}, cache).text().isEmpty());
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

TEST(DecodeLines, ReadsAsTheDecoderThenTurnsLineEnds)
{
    auto reference = [](const QByteArray &bytes) {
        QString text = Gbk::decode(bytes, Gbk::detectEncoding(bytes));
        text.replace(u"\r\n"_s, u"\n"_s);
        text.replace(u'\r', u'\n');
        if (text.endsWith(u'\n'))
            text.chop(1);
        return text;
    };
    const QByteArray cases[] = {
        Gbk::encode(u"甲\r\r\n乙\n\r丙\r"_s),
        Gbk::encode(u"第一条\r\n\r\n"_s),
        QByteArray("plain ASCII\r\n"),
        QByteArray("\r"),
        QByteArray(),
        QByteArray("\xFF") + Gbk::encode(u"受贿\r\n"_s),
        Gbk::encode(u"受贿"_s) + QByteArray("\xCA"), // a lead byte cut off at the end
        QByteArray("\xEF\xBB\xBF") + u"第一条\r\n"_s.toUtf8(),
        u"第一条\r第二条"_s.toUtf8(),
    };
    for (const QByteArray &bytes : cases)
        EXPECT_EQ(Gbk::decodeLines(bytes), reference(bytes)) << bytes.toHex().toStdString();
}

// Byte strings that are GBK text, most of them with one fault put in: a byte
// changed, dropped or added. They are long enough for runs of pairs to cross
// the 64-byte blocks the check goes by.
QList<QByteArray> gbkSamples()
{
    static const QList<QByteArray> pieces{"a",        "Z",        "@",        "\r\n",     "1",        "\xCA\xDC",
                                          "\xBB\xDF", "\xDC\xBB", "\x81\x40", "\x81\x7E", "\x81\x80", "\xA1\xA1",
                                          "\xA3\xAC", "\xA1\xA3", "\xA2\xFC", "\xA3\xC1", "\xD7\xF9", "\xFE\x4F",
                                          "\xA6\xA1", "\xA8\x40", "\xAA\x40", "\xF8\x40", "\xFE\xA0"};
    std::mt19937 random(17);
    QList<QByteArray> out;
    for (int n = 0; n < 3000; ++n) {
        QByteArray bytes;
        const int characters = static_cast<int>(random() % 90);
        for (int i = 0; i < characters; ++i) {
            // Long runs of pairs, now and then ASCII.
            const size_t piece = random() % 4 == 0 ? random() % 5 : 5 + random() % (pieces.size() - 5);
            bytes += pieces[static_cast<qsizetype>(piece)];
        }
        if (!bytes.isEmpty() && n % 2 == 0) {
            const qsizetype at = static_cast<qsizetype>(random() % static_cast<size_t>(bytes.size()));
            static const char faults[] = {'\x30', '\x7F', '\x80', '\xFF', '\xA1', '\xCA', '\x40', '\xE0'};
            const char fault = faults[random() % sizeof faults];
            switch (random() % 3) {
            case 0:
                bytes[at] = fault;
                break;
            case 1:
                bytes.remove(at, 1);
                break;
            default:
                bytes.insert(at, fault);
            }
        }
        out.append(bytes);
    }
    return out;
}

TEST(PlainPairs, AgreeWithTheDecoderAndKnowWhereCharactersStart)
{
    int plain = 0, faulty = 0;
    for (const QByteArray &bytes : gbkSamples()) {
        QString text;
        QList<qsizetype> positions;
        const bool decoded = Gbk::decodePairLines(bytes, {}, &text, &positions);
        // With the widest vectors the processor has, and with SSE2 alone.
        for (const bool avx2 : {true, false}) {
            ByteVectors::avx2Allowed() = avx2;
            ASSERT_EQ(Gbk::isPlainPairs(bytes.constData(), bytes.size()), decoded)
                << bytes.toHex().toStdString() << (avx2 ? "" : " (SSE2)");
        }
        ByteVectors::avx2Allowed() = true;
        ++(decoded ? plain : faulty);
        if (!decoded)
            continue;
        // Where the characters start, walking from the first byte.
        QList<bool> starts(bytes.size() + 1, false);
        for (qsizetype at = 0; at <= bytes.size(); at += static_cast<unsigned char>(bytes[at]) >= 0x80 ? 2 : 1) {
            starts[at] = true;
            if (at == bytes.size())
                break;
        }
        for (qsizetype at = 0; at <= bytes.size(); ++at) {
            // From the start, and from the last character start 9 bytes or more before.
            qsizetype known = std::max<qsizetype>(at - 9, 0);
            while (!starts[known])
                --known;
            ASSERT_EQ(Gbk::startsCharacter(bytes.constData(), at, 0), starts[at])
                << bytes.toHex().toStdString() << " at " << at;
            ASSERT_EQ(Gbk::startsCharacter(bytes.constData(), at, known), starts[at])
                << bytes.toHex().toStdString() << " at " << at << " from " << known;
        }
    }
    EXPECT_GT(plain, 400);
    EXPECT_GT(faulty, 1000);
}

QList<Hit> searchAll(const SearchRequest &request, TextCache &cache, QList<int> *progress = nullptr)
{
    std::atomic_bool cancel{false};
    QList<Hit> hits;
    EXPECT_TRUE(search(
        request, cache, cancel, [&hits](const Hit &h) { hits.append(h); },
        [progress](int done, int) {
            if (progress)
                progress->append(done);
        }));
    return hits;
}

TEST_F(LibraryFolder, BytesMatchOnlyWhereACharacterStarts)
{
    // 受贿 is CA DC BB DF in GBK: DC BB, the trail of 受 and the lead of 贿, is
    // a character of its own. 丂 is 81 40: its trail byte is "@".
    const QString straddling = Gbk::decode(QByteArray("\xDC\xBB"));
    ASSERT_EQ(straddling.size(), 1);
    ASSERT_EQ(Gbk::encode(straddling), QByteArray("\xDC\xBB"));
    const struct
    {
        QByteArray bytes;
        QString needle;
        QList<qsizetype> positions;
    } cases[] = {
        {Gbk::encode(u"受贿"_s), straddling, {}},
        {Gbk::encode(u"受贿"_s + straddling), straddling, {2}},
        {Gbk::encode(u"丂丂"_s), u"@"_s, {}},
        {Gbk::encode(u"丂@丂"_s), u"@"_s, {1}},
        {Gbk::encode(u"受贿x"_s), u"贿X"_s, {1}},
        // Searched exactly, each occurrence after the previous one.
        {Gbk::encode(u"贪污贪污贪"_s), u"贪污贪"_s, {0}},
        {Gbk::encode(u"第11111条"_s), u"11"_s, {1, 3}},
        // Bytes that are no GBK text are decoded and searched all the same.
        {QByteArray("\xFF") + Gbk::encode(u"受贿"_s), u"受贿"_s, {1}},
        // After a lone lead byte the pairs fall the other way.
        {QByteArray("\x81") + Gbk::encode(u"受贿"_s), straddling, {1}},
        {u"第十条 受贿"_s.toUtf8(), u"受贿"_s, {4}},
        {QByteArray("\xEF\xBB\xBF") + u"受贿"_s.toUtf8(), u"受贿"_s, {0}},
        // Line ends are read as one "\n" before positions are counted.
        {Gbk::encode(u"甲\r\n乙\r丙\n受贿\r\n"_s), u"受贿"_s, {6}},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString name = u"条目%1"_s.arg(++n);
        QFile f(entryPath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        TextCache cache;
        const QList<Hit> hits = searchAll(request({name}, c.needle), cache);
        ASSERT_EQ(hits.size(), c.positions.isEmpty() ? 0 : 1) << name.toStdString();
        if (!hits.isEmpty()) {
            EXPECT_EQ(hits[0].positions(), c.positions) << name.toStdString();
            EXPECT_EQ(hits[0].text(), KeyList::readEntryText(entryPath(name))) << name.toStdString();
        }
        // Whether the text was decoded or its bytes kept, showing the entry
        // gives the same text and occurrences.
        const Hit shown = loadEntry(m_dir.path(), Library::Laws, name, c.needle, cache);
        EXPECT_EQ(shown.positions(), c.positions) << name.toStdString();
        EXPECT_EQ(shown.text(), KeyList::readEntryText(entryPath(name))) << name.toStdString();
        EXPECT_EQ(cache.fileReads(), 1) << name.toStdString();
    }
}

TEST_F(LibraryFolder, LatinAndOtherCasedLettersMatchInAnyCase)
{
    writeEntry(u"甲"_s, u"依照Article第十条办理"_s);
    writeEntry(u"乙"_s, u"依照ARTICLE第十条和article第十条"_s);
    writeEntry(u"丙"_s, u"ＡＢ受贿，ⅫＢ"_s);
    writeEntry(u"丁"_s, u"artic le第十条"_s);
    const QStringList names{u"甲"_s, u"乙"_s, u"丙"_s, u"丁"_s};
    TextCache cache;
    const struct
    {
        QString needle;
        QList<QList<qsizetype>> positions; // per entry holding it, in order
        QStringList entries;
    } cases[] = {
        {u"aRTICLE第十"_s, {{2}, {2, 13}}, {u"甲"_s, u"乙"_s}},
        {u"ａｂ受贿"_s, {{0}}, {u"丙"_s}},
        {u"ⅻｂ"_s, {{5}}, {u"丙"_s}},
        {u"LE第十条"_s, {{7}, {7, 18}, {6}}, {u"甲"_s, u"乙"_s, u"丁"_s}},
    };
    for (const auto &c : cases) {
        const QList<Hit> hits = searchAll(request(names, c.needle), cache);
        QStringList found;
        QList<QList<qsizetype>> positions;
        for (const Hit &h : hits) {
            found.append(h.name);
            positions.append(h.positions());
        }
        EXPECT_EQ(found, c.entries) << c.needle.toStdString();
        EXPECT_EQ(positions, c.positions) << c.needle.toStdString();
    }
    EXPECT_EQ(cache.fileReads(), 4);
}

TEST_F(LibraryFolder, SearchInTheBytesFindsWhatTheTextSearchFinds)
{
    // Texts of characters whose GBK bytes look like one another: letters in
    // both cases (also as trail bytes, as in 丂 = 81 40 "@"), a character made
    // of the trail of 受 and the lead of 贿, full-width letters, line ends.
    const QString straddling = Gbk::decode(QByteArray("\xDC\xBB"));
    const QStringList alphabet{u"a"_s,  u"A"_s,  u"b"_s,  u"@"_s, u"1"_s,  u"受"_s,   u"贿"_s, straddling,
                               u"丂"_s, u"ａ"_s, u"Ｂ"_s, u"Ⅻ"_s, u"，"_s, u"\r\n"_s, u"\n"_s, u"\r"_s};
    std::mt19937 random(3);
    auto pick = [&](int n) {
        QString out;
        for (int i = 0; i < n; ++i)
            out += alphabet[static_cast<qsizetype>(random() % static_cast<size_t>(alphabet.size()))];
        return out;
    };
    QStringList names;
    QList<QString> texts;
    for (int i = 0; i < 40; ++i) {
        names.append(u"条目%1"_s.arg(i));
        // Some files large enough to be mapped rather than read.
        writeEntry(names.last(), pick(20 + static_cast<int>(random() % 60)) +
                                     (i % 4 == 0 ? QString(9000, u'文') + pick(30) : QString()));
        texts.append(KeyList::readEntryText(entryPath(names.last())));
    }
    QStringList needles{u"@"_s, u"A"_s, u"aB"_s, u"ａb"_s, u"ⅻ"_s, u"@丂"_s};
    for (int i = 0; i < 40; ++i) {
        QString needle = pick(1 + static_cast<int>(random() % 3)).remove(u'\r').remove(u'\n');
        if (!needle.isEmpty())
            needles.append(i % 2 ? needle.toLower() : needle);
    }
    TextCache cache;
    // With the widest vectors the processor has, and with SSE2 alone.
    for (const bool avx2 : {true, false}) {
        SCOPED_TRACE(avx2 ? "widest vectors" : "SSE2");
        ByteVectors::avx2Allowed() = avx2;
        for (const QString &needle : needles) {
            QMap<int, QList<qsizetype>> expected;
            for (int i = 0; i < texts.size(); ++i) {
                const QList<qsizetype> at = findOccurrences(texts[i], needle);
                if (!at.isEmpty())
                    expected.insert(i, at);
            }
            QMap<int, QList<qsizetype>> found;
            for (const Hit &h : searchAll(request(names, needle), cache)) {
                EXPECT_EQ(h.count, h.positions().size());
                EXPECT_EQ(h.text(), texts[h.index]);
                found.insert(h.index, h.positions());
            }
            EXPECT_EQ(found, expected) << needle.toStdString();
        }
    }
    ByteVectors::avx2Allowed() = true;
    EXPECT_EQ(cache.fileReads(), names.size());
}

TEST_F(LibraryFolder, FileCutShortWhileHeldIsReadAnew)
{
    // Large enough to be mapped; cut short in place, as an editor may save.
    const QString text = u"受贿"_s + QString(40000, u'文') + u"受贿"_s;
    writeEntry(u"刑法"_s, text);
    const QString path = entryPath(u"刑法"_s);
    TextCache cache;
    const QList<Hit> hits = searchAll(request({u"刑法"_s}, u"受贿"_s), cache);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].count, 2);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(Gbk::encode(u"受贿文"_s).size()));
    }
    // The tab shows the file as it is now, its hits counted there.
    EXPECT_EQ(hits[0].text(), u"受贿文"_s);
    EXPECT_EQ(hits[0].positions(), (QList<qsizetype>{0}));
    EXPECT_EQ(cache.text(path), u"受贿文"_s);

    // The bytes read under a guard past the new end read as zeros.
    writeEntry(u"监察法"_s, text);
    const std::shared_ptr<const MappedFile> file = MappedFile::open(entryPath(u"监察法"_s));
    ASSERT_TRUE(file);
    ASSERT_TRUE(QFile(entryPath(u"监察法"_s)).resize(10));
    int sum = 0;
    {
        const ReadGuard guard(*file);
        for (qsizetype i = 0; i < file->size(); i += 1000)
            sum += static_cast<unsigned char>(file->data()[i]);
    }
    EXPECT_TRUE(file->damaged());
    EXPECT_GT(sum, 0); // the first page is still there
}

TEST_F(LibraryFolder, FileChangedBetweenSearchesIsSearchedAfresh)
{
    writeEntry(u"刑法"_s, u"没有这个词"_s);
    writeEntry(u"监察法"_s, u"受贿"_s);
    const QStringList names{u"刑法"_s, u"监察法"_s};
    TextCache cache;
    ASSERT_EQ(searchAll(request(names, u"受贿"_s), cache).size(), 1);

    // The entry whose bytes were kept unread now holds the needle; the one
    // that held it no longer does.
    writeEntry(u"刑法"_s, u"现在有受贿一词"_s);
    writeEntry(u"监察法"_s, u"没有了"_s);
    const QList<Hit> hits = searchAll(request(names, u"受贿"_s), cache);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].name, u"刑法"_s);
    EXPECT_EQ(hits[0].positions(), (QList<qsizetype>{3}));
    EXPECT_EQ(cache.fileReads(), 4);

    // Unchanged files are not read again, whatever is searched.
    EXPECT_EQ(searchAll(request(names, u"没有"_s), cache).size(), 1);
    EXPECT_EQ(searchAll(request(names, u"一词"_s), cache).size(), 1);
    EXPECT_EQ(cache.fileReads(), 4);
}

TEST_F(LibraryFolder, ManyEntriesComeInListOrder)
{
    QStringList names;
    QList<int> expected;
    for (int i = 0; i < 300; ++i) {
        names.append(u"法规%1"_s.arg(i));
        const bool holds = i % 7 == 3;
        // Sizes differ, so that the workers finish out of order.
        writeEntry(names.last(), QString(((i * 37) % 50) * 100, u'文') + (holds ? u"受贿"_s : u"无"_s));
        if (holds)
            expected.append(i);
    }
    TextCache cache;
    QList<int> progress;
    QList<int> indexes;
    for (const Hit &h : searchAll(request(names, u"受贿"_s), cache, &progress)) {
        indexes.append(h.index);
        EXPECT_EQ(h.name, names[h.index]);
    }
    EXPECT_EQ(indexes, expected);
    QList<int> all(300);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(progress, all);
}

} // namespace
