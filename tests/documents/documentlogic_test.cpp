#include "documents/documentfill.h"
#include "documents/documentstore.h"

#include "core/database.h"
#include "core/serverdatabase.h"
#include "docxfixture.h"
#include "office/docxdocument.h"
#include "testhome.h"

#include <QDir>
#include <QSet>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

PersonRecord fullPerson()
{
    PersonRecord p;
    p.rybh = u"320100000001"_s;
    p.xm = u" 张三 "_s;
    p.cym = u"张小三"_s;
    p.xb = u"男"_s;
    p.csrq = QDate(1970, 3, 5);
    p.mz = u"汉族"_s;
    p.xl = u"大学"_s;
    p.jg = u"江苏南京"_s;
    p.sfzm = u"320102197003051234"_s;
    p.zw = u"处长"_s;
    p.jtzz = u"南京市玄武区"_s;
    p.lxfs = u"13300000000"_s;
    p.gzdw = u"某某局"_s;
    p.rdsj = QDate(1995, 7, 1);
    p.gzsj = QDate(1992, 8, 15);
    return p;
}

DocumentFill::Context context(const QString &second = {})
{
    DocumentFill::Context c;
    c.unit.name = u"某某市纪律检查委员会"_s;
    c.unit.shortName = u"市纪委"_s;
    c.secondUnitName = second;
    c.today = QDate(2024, 3, 18);
    return c;
}

QString valueOf(const QList<std::pair<QString, QString>> &list, const QString &key)
{
    for (const auto &[k, v] : list)
        if (k == key)
            return v;
    return u"<absent>"_s;
}

QStringList keysOf(const QList<std::pair<QString, QString>> &list)
{
    QStringList keys;
    for (const auto &[k, v] : list)
        keys << k;
    return keys;
}

TEST(DocumentFill, ReplacementsComeInTheirOrderWithTheirValues)
{
    const PersonRecord p = fullPerson();
    const auto list = DocumentFill::replacements(&p, context(u" 第二单位 "_s));
    const QStringList keys = keysOf(list);
    EXPECT_EQ(keys.mid(0, 10), (QStringList{u"#yyyymmdd"_s, u"#DWMC"_s, u"#DWJC"_s, u"#BADW"_s, u"#GRQK"_s, u"#DW1"_s,
                                            u"#DWQC"_s, u"#THDX_XM"_s, u"#DW"_s, u"#THDX_XB"_s}));
    EXPECT_EQ(keys.last(), u"#THDX_LXFS"_s);
    EXPECT_LT(keys.indexOf(u"#THDX_RDNY"_s), keys.indexOf(u"#THDX_RDN"_s));
    EXPECT_EQ(valueOf(list, u"#yyyymmdd"_s), u"2024年3月18日"_s);
    EXPECT_EQ(valueOf(list, u"#DW1"_s), u"第二单位"_s);
    EXPECT_EQ(valueOf(list, u"#THDX_XM"_s), u"张三"_s);
    EXPECT_EQ(valueOf(list, u"#THDX_CSNY"_s), u"1970年3月"_s);
    EXPECT_EQ(valueOf(list, u"#THDX_CSRQ"_s), u"1970年3月5日"_s);
    EXPECT_EQ(valueOf(list, u"#THDX_RDN"_s), u"1995年"_s);
    EXPECT_EQ(valueOf(list, u"#THDX_GZNY"_s), u"1992年8月"_s);
    // Blank texts get their fillers.
    EXPECT_EQ(valueOf(list, u"#THDX_NL"_s), u"   "_s);
    EXPECT_EQ(valueOf(list, u"#THDX_ZZMM"_s), QString());
    EXPECT_EQ(valueOf(list, u"#GRQK"_s),
              u"我叫张三，曾用名张小三，男，1970年3月5日出生，汉族，大学文化程度，江苏南京人，"
              "身份证号320102197003051234，职务处长，家住南京市玄武区，联系方式13300000000"_s);
}

TEST(DocumentFill, PersonWithoutBirthDateAndMissingPerson)
{
    PersonRecord p = fullPerson();
    p.csrq = {};
    p.cym.clear();
    const auto list = DocumentFill::replacements(&p, context());
    EXPECT_EQ(valueOf(list, u"#THDX_CSRQ"_s), QString(7, u' '));
    EXPECT_EQ(valueOf(list, u"#THDX_CSNY"_s), QString(7, u' '));
    EXPECT_TRUE(valueOf(list, u"#GRQK"_s).startsWith(u"我叫张三，曾用名，男，出生，汉族"_s));

    // No person row: fillers everywhere, "#CSRQ"/"#CSNY" and no "#GRQK".
    const auto none = DocumentFill::replacements(nullptr, context());
    EXPECT_EQ(valueOf(none, u"#GRQK"_s), u"<absent>"_s);
    EXPECT_EQ(valueOf(none, u"#THDX_CSRQ"_s), u"<absent>"_s);
    EXPECT_EQ(valueOf(none, u"#CSRQ"_s), QString(7, u' '));
    EXPECT_EQ(valueOf(none, u"#CSNY"_s), QString(7, u' '));
    EXPECT_EQ(valueOf(none, u"#THDX_XM"_s), QString(4, u' '));
    EXPECT_EQ(valueOf(none, u"#THDX_JTZZ"_s), QString(7, u' '));
}

class DocumentFillFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QStringList fill(const QString &body, const QString &footer, const PersonRecord *p, const QString &second = {})
    {
        const QString in = m_dir.filePath(u"in.docx"_s);
        const QString out = m_dir.filePath(u"out.docx"_s);
        EXPECT_EQ(writeDocx(in, body, footer), QString());
        EXPECT_EQ(DocumentFill::fillTemplate(in, DocumentFill::replacements(p, context(second)), out), QString());
        DocxDocument doc;
        EXPECT_EQ(doc.load(out), QString());
        return doc.paragraphTexts(u"word/document.xml"_s) + doc.paragraphTexts(u"word/footer1.xml"_s);
    }
    QTemporaryDir m_dir;
};

TEST_F(DocumentFillFile, SplitPlaceholdersFooterAndTheBlankSecondUnitName)
{
    const PersonRecord p = fullPerson();
    // "#THDX_XM" split over three runs, "#DW1" and "#DW" side by side, a footer.
    const QString body = u"<w:p><w:r><w:t>#TH</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>DX_</w:t></w:r>"
                         "<w:r><w:t>XM同志</w:t></w:r></w:p>"
                         "<w:p><w:r><w:t>#DW1/#DW/#DWJC/#grqk</w:t></w:r></w:p>"_s;
    const QStringList texts = fill(body, u"<w:p><w:r><w:t>#DWQC #yyyymmdd</w:t></w:r></w:p>"_s, &p);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], u"张三同志"_s);
    EXPECT_EQ(texts[1], u"#DW1/某某市纪律检查委员会/市纪委/"_s + DocumentFill::personalStatement(p));
    EXPECT_EQ(texts[2], u"某某市纪律检查委员会 2024年3月18日"_s);

    EXPECT_EQ(fill(body, {}, &p, u"第二单位"_s)[1].section(u'/', 0, 1), u"第二单位/某某市纪律检查委员会"_s);
}

TEST_F(DocumentFillFile, ShippedTemplatesFillWithoutAPlaceholderLeft)
{
    const QString folder = QDir(shippedDataDir()).filePath(u"呈报模板"_s);
    const QStringList files = QDir(folder).entryList({u"*.docx"_s}, QDir::Files);
    ASSERT_EQ(files.size(), 5);
    const PersonRecord p = fullPerson();
    for (const QString &f : files) {
        const QString out = m_dir.filePath(u"out.docx"_s);
        ASSERT_EQ(DocumentFill::fillTemplate(QDir(folder).filePath(f),
                                             DocumentFill::replacements(&p, context(u"第二单位"_s)), out),
                  QString());
        expectSoundDocx(out);
        DocxDocument doc;
        ASSERT_EQ(doc.load(out), QString());
        const QString all = doc.paragraphTexts(u"word/document.xml"_s).join(u'\n');
        EXPECT_FALSE(all.contains(u'#')) << qPrintable(f) << qPrintable(all);
        EXPECT_TRUE(all.contains(u"张三"_s)) << qPrintable(f);
    }
}

TEST(DocumentNames, ProposedNamesDropUpperCaseCFSAndDigits)
{
    const struct
    {
        QString templateName;
        QString name;
    } cases[] = {
        {u"CS01立案决定书.doc"_s, u"立案决定书.doc"_s},
        {u"cfs立案决定书.docx"_s, u"cfs立案决定书.docx"_s},
        {u"SCF2023谈话通知书.wps"_s, u"谈话通知书.wps"_s},
        {u"立案决定书.docx"_s, u"立案决定书.docx"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DocumentFill::proposedDocumentName(c.templateName), c.name) << qPrintable(c.templateName);
    // A full path: the file name only.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"C1报告.docx"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(DocumentFill::proposedDocumentName(path), u"报告.docx"_s);
    EXPECT_EQ(DocumentFill::proposedFileName(u"CS01立案决定书.doc"_s, QDateTime({2024, 3, 18}, {9, 5, 7}), u".docx"_s),
              u"立案决定书20240318090507.docx"_s);
}

TEST(DocumentNumbers, RunningNumberOfTheDay)
{
    const QDate day(2024, 3, 18);
    const struct
    {
        QStringList existing;
        QString next;
    } cases[] = {
        {{}, u"WS20240318001"_s},
        {{u"WS20240318001"_s}, u"WS20240318002"_s},
        {{u"WS20240317009"_s, u"WS20240319004"_s}, u"WS20240318001"_s},
        {{u"WS20240318009 "_s, u"WS20240318010"_s, u"WS20240318abc"_s}, u"WS20240318011"_s},
        {{u"WS20240318999"_s}, u"WS202403181000"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DocumentStore::nextNumber(day, c.existing), c.next) << qPrintable(c.existing.join(u','));
}

class DocumentStoreTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        QString error;
        ASSERT_TRUE(openProgramDatabase(*m_session, &error)) << qPrintable(error);
        m_db = m_session->database();
        Transaction tx(m_db);
        for (const auto &[no, name] : {std::pair{u"P1"_s, u"张三"_s}, std::pair{u"P2"_s, u"李四"_s}})
            ASSERT_TRUE(Db::exec(m_db, u"insert into RYXX(RYBH, THDX_XM, THDX_SFZM) values(?, ?, ?)"_s,
                                 {no, name, QString(u"ID"_s + no)}));
        ASSERT_TRUE(tx.commit());
    }
    void TearDown() override
    {
        m_db = {};
        TestHome::TearDown();
    }
    StoredDocument store(const QString &rybh, const QString &name, const QString &wh, const QString &created)
    {
        StoredDocument d;
        d.rybh = rybh;
        d.wjm = name;
        d.wh = wh;
        d.wjnr = "content";
        QString error;
        EXPECT_TRUE(DocumentStore::store(m_db, d, QDate(2024, 3, 18), &error)) << qPrintable(error);
        EXPECT_TRUE(Db::exec(m_db, u"update WSBG set CJSJ=? where XH=?"_s, {created, d.xh}));
        return d;
    }
    QStringList numbers(const DocumentStore::Query &q)
    {
        QList<StoredDocument> rows;
        QString error;
        EXPECT_TRUE(DocumentStore::search(m_db, q, &rows, &error)) << qPrintable(error);
        QStringList out;
        for (const StoredDocument &d : rows)
            out << d.wjm;
        return out;
    }
    QSqlDatabase m_db;
};

TEST_F(DocumentStoreTest, NumbersOfADayAndStoringTwiceUpdatesOneRow)
{
    StoredDocument a = store(u"P1"_s, u"立案决定书.docx"_s, {}, u"2024-03-18 09:00:00"_s);
    StoredDocument b = store(u"P1"_s, u"谈话通知书.docx"_s, {}, u"2024-03-18 09:01:00"_s);
    EXPECT_EQ(a.xh, u"WS20240318001"_s);
    EXPECT_EQ(b.xh, u"WS20240318002"_s);

    a.wjm = u"立案决定书（修改）"_s;
    a.wjnr = "changed";
    ASSERT_TRUE(DocumentStore::store(m_db, a, QDate(2024, 3, 18)));
    EXPECT_EQ(a.xh, u"WS20240318001"_s);
    EXPECT_EQ(Db::scalar(m_db, u"select count(*) from WSBG"_s).toInt(), 2);
    StoredDocument loaded;
    bool found = false;
    ASSERT_TRUE(DocumentStore::load(m_db, a.xh, &loaded, &found));
    ASSERT_TRUE(found);
    EXPECT_EQ(loaded.wjm, u"立案决定书（修改）"_s);
    EXPECT_EQ(loaded.wjnr, QByteArray("changed"));

    // A row deleted meanwhile is added again under a number of the day rather than lost.
    ASSERT_TRUE(DocumentStore::remove(m_db, a.xh));
    ASSERT_TRUE(DocumentStore::store(m_db, a, QDate(2024, 3, 19)));
    EXPECT_EQ(a.xh, u"WS20240319001"_s);
    ASSERT_TRUE(DocumentStore::load(m_db, a.xh, &loaded, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(loaded.wjnr, QByteArray("changed"));
    EXPECT_EQ(Db::scalar(m_db, u"select count(*) from WSBG"_s).toInt(), 2);
}

TEST_F(DocumentStoreTest, TwoConnectionsStoringAtOnceNeverShareANumber)
{
    QStringList got[2];
    auto writer = [&](int which, const QString &connection) {
        const QString name = connection + u"-thread"_s;
        {
            QString e;
            Db::openConnection(name, sessionDatabaseSettings(*m_session), &e);
            QSqlDatabase db = QSqlDatabase::database(name);
            for (int i = 0; i < 5; ++i) {
                StoredDocument d;
                d.rybh = u"P1"_s;
                d.wjnr = "x";
                if (DocumentStore::store(db, d, QDate(2024, 3, 18), &e))
                    got[which] << d.xh;
            }
        }
        Db::closeConnection(name);
    };
    std::thread t1(writer, 0, u"a"_s);
    std::thread t2(writer, 1, u"b"_s);
    t1.join();
    t2.join();
    const QStringList all = got[0] + got[1];
    EXPECT_EQ(all.size(), 10);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
    EXPECT_EQ(Db::scalar(m_db, u"select count(distinct XH) from WSBG"_s).toInt(), 10);
}

TEST_F(DocumentStoreTest, SearchMatchesLiterallyAndByDays)
{
    store(u"P1"_s, u"张三's 报告"_s, u"纪[2024]1号"_s, u"2024-03-01 08:00:00"_s);
    store(u"P1"_s, u"100% 完成"_s, u"A_1"_s, u"2024-03-10 23:59:59"_s);
    store(u"P2"_s, u"普通文书"_s, u"AB1"_s, u"2024-03-18 00:00:00"_s);
    store(u"GONE"_s, u"无人文书"_s, {}, u"2024-03-18 10:00:00"_s);

    const auto Q = [](const QString &name, const QString &wh = {}, std::optional<QDate> from = {},
                      std::optional<QDate> to = {}, int limit = 30) {
        DocumentStore::Query q;
        q.name = name;
        q.referenceNumber = wh;
        q.from = from;
        q.to = to;
        q.limit = limit;
        return q;
    };
    const struct
    {
        const char *what;
        DocumentStore::Query query;
        QStringList names;
    } cases[] = {
        {"everything, newest first, persons still registered only",
         Q({}),
         {u"普通文书"_s, u"100% 完成"_s, u"张三's 报告"_s}},
        {"apostrophe", Q(u"'"_s), {u"张三's 报告"_s}},
        {"percent sign", Q(u"%"_s), {u"100% 完成"_s}},
        {"underscore", Q({}, u"_"_s), {u"100% 完成"_s}},
        {"from a day", Q({}, {}, QDate(2024, 3, 10)), {u"普通文书"_s, u"100% 完成"_s}},
        {"up to a day, its last second included",
         Q({}, {}, {}, QDate(2024, 3, 10)),
         {u"100% 完成"_s, u"张三's 报告"_s}},
        {"end before the start", Q({}, {}, QDate(2024, 3, 18), QDate(2024, 3, 1)), {}},
        {"count", Q({}, {}, {}, {}, 1), {u"普通文书"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numbers(c.query), c.names) << c.what;

    QList<StoredDocument> rows;
    ASSERT_TRUE(DocumentStore::listForPerson(m_db, u"P1"_s, &rows));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].wjm, u"100% 完成"_s);
    EXPECT_TRUE(rows[0].wjnr.isEmpty()); // the list leaves the content in the database
    ASSERT_TRUE(DocumentStore::listForPerson(m_db, u"x' or '1'='1"_s, &rows));
    EXPECT_TRUE(rows.isEmpty());
}

} // namespace
