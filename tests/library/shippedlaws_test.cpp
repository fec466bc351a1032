/*
 * Checks the shipped law texts against a table written into the test. The names come from the
 * index list and must match the table in the same order. Each law's file is then read as raw
 * bytes, its encoding, line ends and opening lines are checked, and its article numbers are
 * compared with the sequence built from its row. Last, a search over the listed names must hit the
 * law at the start of the probed article.
 */
#include "library/keyliststore.h"
#include "library/librarysearch.h"

#include "core/gbkcodec.h"
#include "core/utilities.h"
#include "testhome.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;
using namespace LibraryLookup;

namespace {

// One shipped law: its articles run 第<first>条 … 第<last>条, each number once,
// with 第N条之一 right after 第N条 for every N in added; an article search
// for probe finds the article that begins with opening.
struct ShippedLaw
{
    QString name;
    int first;
    int last;
    QList<int> added;
    QString probe;
    QString opening;
};

// For 382 to 396 with 388 and 390 added this gives 17 entries: the 15 plain numbers, with the 之一
// form of 388 standing between 388 and 389, and that of 390 between 390 and 391.
QStringList expectedArticles(const ShippedLaw &law)
{
    QStringList out;
    for (int n = law.first; n <= law.last; ++n) {
        const QString number = u"第"_s + numberToChinese(n) + u"条"_s;
        out.append(number);
        if (law.added.contains(n))
            out.append(number + u"之一"_s);
    }
    return out;
}

// The article numbers that begin a line (number, then a full-width space).
QStringList articlesOf(const QString &text)
{
    // The multiline option lets ^ match after each line feed, not just at the start of the text.
    // The full-width space must follow but is not captured, so a line that merely opens with a
    // reference to an article is left out.
    static const QRegularExpression head(u"^(第[零一二三四五六七八九十百千]+条(?:之[一二三四五六七八九十]+)?)　"_s,
                                         QRegularExpression::MultilineOption);
    QStringList out;
    for (auto it = head.globalMatch(text); it.hasNext();)
        out.append(it.next().captured(1));
    return out;
}

} // namespace

TEST(ShippedLaws, EveryListedLawIsWholeGbkTextWithItsArticlesInOrderAndFoundByNumber)
{
    const QList<ShippedLaw> laws{
        {u"中华人民共和国监察法"_s, 1, 78, {}, u"10"_s, u"国家监察委员会领导地方各级监察委员会的工作"_s},
        {u"中华人民共和国公职人员政务处分法"_s, 1, 68, {}, u"7"_s, u"政务处分的种类为："_s},
        {u"中华人民共和国刑法（第八章 贪污贿赂罪）"_s,
         382,
         396,
         {388, 390},
         u"385"_s,
         u"国家工作人员利用职务上的便利，索取他人财物的"_s},
        {u"中国共产党纪律处分条例"_s, 1, 158, {}, u"100"_s, u"利用职权或者职务上的影响操办婚丧喜庆事宜"_s},
        {u"中国共产党问责条例"_s, 1, 27, {}, u"5"_s, u"问责对象是党组织、党的领导干部"_s},
        {u"中国共产党纪律检查机关监督执纪工作规则"_s, 1, 77, {}, u"21"_s, u"纪检监察机关应当结合问题线索所涉及地区"_s},
        {u"中国共产党廉洁自律准则"_s, 1, 8, {}, u"8"_s, u"廉洁齐家，自觉带头树立良好家风。"_s},
    };
    const QString home = shippedDataDir();
    const QList<KeyList::Entry> list =
        KeyList::readList(LibraryFiles::indexFile(home, Library::Laws), LibraryFiles::sectionName(Library::Laws));
    QStringList listed;
    for (const KeyList::Entry &e : list) {
        // Group headings stand in the same list as the laws and have no row in the table.
        if (!KeyList::isGroupHeading(e.value))
            listed.append(e.value);
    }
    QStringList inTable;
    for (const ShippedLaw &law : laws)
        inTable.append(law.name);
    EXPECT_EQ(listed, inTable) << "every listed law needs a row here";

    TextCache cache;
    for (const ShippedLaw &law : laws) {
        SCOPED_TRACE(law.name.toStdString());
        const QString file = LibraryFiles::entryFile(home, Library::Laws, law.name);
        bool read = false;
        const QByteArray bytes = Gbk::readFileBytes(file, &read);
        ASSERT_TRUE(read);
        EXPECT_EQ(Gbk::detectEncoding(bytes), Gbk::Encoding::Gbk);
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << "lines end in CR LF";
        const QString text = Gbk::decode(bytes, Gbk::Encoding::Gbk);
        EXPECT_EQ(Gbk::encodePairs(text), bytes) << "every character is a GBK character";
        // Only the part of the name before （ is looked for, so the chapter of 中华人民共和国刑法 needs just
        // the law's own title at the top of its file.
        EXPECT_TRUE(text.startsWith(law.name.section(u'（', 0, 0)));
        // Under the title: that the text is for reference, and the version it follows.
        const QStringList head = text.split(u"\r\n"_s).mid(0, 4);
        ASSERT_EQ(head.size(), 4);
        EXPECT_EQ(head.at(1), QString());
        EXPECT_EQ(head.at(2), u"（本文本仅供检索参考，引用时请以官方公布的文本为准）"_s);
        EXPECT_TRUE(
            QRegularExpression(u"^（所依版本：.*\\d{4}年\\d{1,2}月(\\d{1,2}日)?.*）$"_s).match(head.at(3)).hasMatch())
            << head.at(3).toStdString();
        EXPECT_EQ(articlesOf(text), expectedArticles(law));

        const QString needle = articleSearchText(law.probe);
        std::atomic_bool cancel{false};
        QList<Hit> hits;
        // The hits are read as soon as search returns, so the callback must have run for all of
        // them by then.
        search({home, Library::Laws, searchableNames(list), needle}, cache, cancel,
               [&hits](const Hit &h) { hits.append(h); });
        const auto hit = std::find_if(hits.cbegin(), hits.cend(), [&law](const Hit &h) { return h.name == law.name; });
        ASSERT_NE(hit, hits.cend()) << needle.toStdString();
        const QString &found = hit->text();
        const QList<qsizetype> &positions = hit->positions();
        // A position counts only at the start of the text or right after a line feed, with the
        // full-width space and the opening words behind the needle. A mention of the article
        // inside a sentence does not pass.
        const bool atArticle = std::any_of(positions.cbegin(), positions.cend(), [&](qsizetype at) {
            return (at == 0 || found.at(at - 1) == u'\n') &&
                   found.mid(at + needle.size()).startsWith(u"　"_s + law.opening);
        });
        EXPECT_TRUE(atArticle) << needle.toStdString();
    }
}
