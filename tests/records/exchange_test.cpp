#include "cliprocess.h"
#include "testhome.h"

#include "authoring/transcriptstore.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/gbkcodec.h"
#include "core/login.h"
#include "core/passwordhash.h"
#include "core/transcriptfields.h"
#include "office/docxdocument.h"
#include "records/recordexchange.h"
#include "records/recordfields.h"
#include "records/recordjson.h"
#include "records/recordxml.h"
#include "records/transferfile.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtEndian>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A body with what the formats must carry unchanged: quotes, backslashes,
// CR LF, an empty line, trailing blanks and a character beyond GB2312.
const QString kBody =
    u"问：他说\"你好\"，路径是 C:\\temp\\a.txt 吗？\r\n答：是的。\r\n\r\n问：镕字与𠀀字 \r\n答：<b>&amp;</b>"_s;

Transcript sample()
{
    Transcript t;
    t.title = u"关于“朱镕”反映问题的谈话 O'Brien"_s;
    t.category = u"谈话笔录"_s;
    t.talkType = u"函询"_s;
    t.personType = u"党员"_s;
    t.count = u"2"_s;
    t.start = QDateTime(QDate(2026, 12, 10), QTime(9, 5));
    t.end = QDateTime(QDate(2026, 12, 10), QTime(11, 30));
    t.place = u"第一谈话室"_s;
    t.interviewer = {u"王五"_s, u"A001"_s, u"纪委一室"_s, u"主任"_s};
    t.secondInterviewer = {u"赵六"_s, u"A002"_s, u"纪委二室"_s, u"科员"_s};
    t.recorder = {u"孙七"_s, u"A003"_s, u"纪委办公室"_s, u"干事"_s};
    t.subject.name = u"朱镕"_s;
    t.subject.sex = u"男"_s;
    t.subject.education = u"大学"_s;
    t.subject.birthDate = QDate(1980, 5, 6);
    t.subject.age = u"46"_s;
    t.subject.ethnicGroup = u"汉族"_s;
    t.subject.politicalStatus = u"中共党员"_s;
    t.subject.nativePlace = u"山东"_s;
    t.subject.idCardNo = u"110101198005060012"_s;
    t.subject.post = u"处长"_s;
    t.subject.workUnit = u"某局"_s;
    t.subject.rank = u"正处"_s;
    t.subject.partyDate = QDate(2001, 7, 1);
    t.subject.workDate = std::nullopt;
    t.subject.workHistory = u"2002年参加工作"_s;
    t.subject.homeAddress = u"北京市"_s;
    t.subject.contact = u"13800000000"_s;
    t.setBodyText(kBody);
    return t;
}

// Every field the records carry, except the transcript number.
void expectSameRecord(const Transcript &a, const Transcript &b)
{
    for (const TranscriptFields::Field &f : TranscriptFields::all()) {
        if (!RecordFields::isExchanged(f) || f.column == u"ajbh"_s)
            continue;
        EXPECT_EQ(RecordFields::value(f, a), RecordFields::value(f, b)) << f.element.toStdString();
    }
}

bool hasChinese(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff)
            return true;
    return false;
}

class ExchangeTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        QString error;
        ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << error.toStdString();
        m_session->user.number = u"admin"_s;
    }

    // Saves the transcript as the editor does and reads it back.
    Transcript stored(const Transcript &t)
    {
        TranscriptStore::SaveRequest r;
        r.transcript = t;
        r.adminNo = u"3701"_s;
        r.loginUserNo = u"admin"_s;
        r.now = Clock::now();
        const TranscriptStore::SaveOutcome out = TranscriptStore::save(m_session->database(), r);
        EXPECT_TRUE(out.ok) << out.error.toStdString();
        return TranscriptStore::load(m_session->database(), out.id).value_or(Transcript{});
    }

    QString schema() const { return path(u"sys/record.xsd"_s); }
    QByteArray key() const { return TransferFile::keyBytes(m_session->transferFileKey()); }

    RecordExchange::ImportOutcome import(const QByteArray &file, const QString &user = u"zhao"_s)
    {
        return RecordExchange::importTransferFile(m_session->database(), file, {schema(), key(), user, Clock::today()});
    }

    qint64 rowCount() { return Db::scalar(m_session->database(), u"select count(*) from thxx"_s).toLongLong(); }

    QVariant column(const QString &id, const QString &name)
    {
        return Db::scalar(m_session->database(), u"select "_s + name + u" from thxx where id=?"_s, {id.toLongLong()});
    }
};

TEST_F(ExchangeTest, XmlRecordIsGb2312WithElementsInTableOrderAndReadsBackValidated)
{
    const Transcript t = stored(sample());
    QString error;
    const QByteArray xml = RecordXml::write(t, &error);
    ASSERT_FALSE(xml.isEmpty()) << error.toStdString();
    EXPECT_TRUE(xml.startsWith(R"(<?xml version="1.0" encoding="GB2312"?>)")) << xml.left(60).constData();

    // The element names, in order: Record, then the table's order.
    QStringList names;
    static const QRegularExpression tag(u"<([A-Za-z0-9_]+)/?>"_s);
    for (auto it = tag.globalMatch(QString::fromLatin1(xml)); it.hasNext();)
        names << it.next().captured(1);
    QStringList expected{u"Record"_s};
    for (const TranscriptFields::Field &f : TranscriptFields::all())
        if (RecordFields::isExchanged(f))
            expected << f.element;
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(xml.contains("<THDX_GZSJ/>")) << "a NULL date is an empty element";

    // GB2312 bytes for 朱; 镕 and 𠀀 (not in GB2312) as character references; CR kept as &#13;.
    EXPECT_TRUE(xml.contains(Gbk::encode(u"朱"_s)));
    EXPECT_FALSE(Gbk::decode(xml).contains(u"镕"_s));
    EXPECT_TRUE(xml.contains("&#38229;") || xml.contains("&#x9555;")) << "镕 as a reference";
    EXPECT_TRUE(xml.contains("&#131072;") || xml.contains("&#x20000;")) << "𠀀 as a reference";
    EXPECT_TRUE(xml.contains("&#13;"));

    const std::optional<Transcript> back = RecordXml::read(xml, {schema()}, &error);
    ASSERT_TRUE(back) << error.toStdString();
    expectSameRecord(t, *back);
    EXPECT_EQ(back->bodyText(), kBody);
    EXPECT_EQ(back->number, t.number);
    EXPECT_FALSE(back->subject.workDate.has_value());
}

TEST_F(ExchangeTest, HostileOrMalformedXmlIsRefusedWithAReason)
{
    QString error;
    const QByteArray valid = RecordXml::write(sample(), &error);
    QByteArray badDate = valid;
    badDate.replace("2026-12-10 09:05:00", "2026-02-30 09:05:00");
    QByteArray extra = valid;
    extra.replace("</Record>", "<EXTRA>1</EXTRA></Record>");
    QByteArray missing = valid;
    missing.replace("<THDD>", "<XTHDD>").replace("</THDD>", "</XTHDD>");

    const struct
    {
        const char *name;
        QByteArray xml;
        QString reason;
    } cases[] = {
        {"entity bomb",
         R"(<?xml version="1.0"?><!DOCTYPE Record [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">)"
         R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;">]><Record><AJMC>&d;</AJMC></Record>)",
         u"DTD"_s},
        {"external entity",
         R"(<?xml version="1.0"?><!DOCTYPE Record [<!ENTITY x SYSTEM "file:///etc/passwd">]><Record><AJMC>&x;</AJMC></Record>)",
         u"DTD"_s},
        {"external DTD", R"(<?xml version="1.0"?><!DOCTYPE Record SYSTEM "http://example.invalid/r.dtd"><Record/>)",
         u"DTD"_s},
        {"undeclared entity", "<Record><AJMC>&x;</AJMC></Record>", u"不是有效的XML"_s},
        {"not well-formed", "<Record><AJMC></Record>", u"不是有效的XML"_s},
        {"empty", "", u"空"_s},
        {"other root", "<Other/>", u"不符合记录格式"_s},
        {"unknown element", extra, u"不符合记录格式"_s},
        {"missing element", missing, u"不符合记录格式"_s},
        {"impossible date", badDate, u"THKSSJ"_s},
    };
    for (const auto &c : cases) {
        error.clear();
        EXPECT_FALSE(RecordXml::read(c.xml, {schema()}, &error)) << c.name;
        EXPECT_TRUE(error.contains(c.reason)) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(hasChinese(error)) << c.name << ": " << error.toStdString();
    }
}

TEST_F(ExchangeTest, WithoutSchemaALaterDuplicateElementOverridesAndUnknownOnesAreIgnored)
{
    QString error;
    const auto t = RecordXml::read("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Record><AJMC>" +
                                       Gbk::encode(u"旧"_s) + "</AJMC><XYZ>1</XYZ><AJMC>" + Gbk::encode(u"新"_s) +
                                       "</AJMC><THDX_RDSJ></THDX_RDSJ><THKSSJ>2026-12-01 08:00:00</THKSSJ><THNR>" +
                                       Gbk::encode(u"问：一\r\n答：二"_s) + "</THNR></Record>",
                                   {}, &error);
    ASSERT_TRUE(t) << error.toStdString();
    EXPECT_EQ(t->title, u"新"_s);
    EXPECT_EQ(t->bodyText(), u"问：一\r\n答：二"_s) << "CR LF written as it is comes back as CR LF";
    EXPECT_FALSE(t->subject.partyDate.has_value());
    EXPECT_EQ(t->start, QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
}

// The key order of the JSON record as the format lays it down, written out
// here so that a change of the program's own list shows.
const QString kJsonKeys = u"AJBH,AJMC,THLB,THLX,RYLX,THCS,THKSSJ,THJSSJ,THDD,THR_XM,THR1_XM,THR_ZJHM,THR1_ZJHM,"
                          "THR_DW,THR_ZW,THR1_ZW,THR1_DW,JLR_XM,JLR_ZJHM,JLR_DWZW,JLR_ZW,THDX_XM,THDX_CYM,THDX_XB,"
                          "THDX_XL,THDX_CSRQ,THDX_NL,THDX_MZ,THDX_ZZMM,THDX_JG,THDX_SFZM,THDX_ZW,THDX_GZDW,THDX_ZJ,"
                          "THDX_RDSJ,THDX_GZSJ,THDX_GZLL,THDX_JTZZ,THDX_LXFS,THDX_RDDB,THNR"_s;

TEST_F(ExchangeTest, JsonRecordIsOneGbkLineInKeyOrderReadByNlohmannAndPython)
{
    const Transcript t = stored(sample());
    const QByteArray bytes = RecordJson::write(t);
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count('\n'), 1);
    EXPECT_EQ(bytes.count('\r'), 1);
    EXPECT_TRUE(bytes.startsWith(R"({"record":{"AJBH":")"));
    EXPECT_TRUE(bytes.contains(Gbk::encode(u"第一谈话室"_s)));
    EXPECT_TRUE(bytes.contains(Gbk::encode(u"\\\"你好\\\""_s)));
    EXPECT_TRUE(bytes.contains(R"(C:\\temp\\a.txt)"));
    EXPECT_TRUE(bytes.contains(R"(\r\n)"));

    const auto doc = nlohmann::ordered_json::parse(Gbk::decode(bytes).toStdString());
    QStringList keys;
    for (auto it = doc["record"].begin(); it != doc["record"].end(); ++it) {
        keys << QString::fromStdString(it.key());
        const TranscriptFields::Field *f = TranscriptFields::byJsonKey(keys.last());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(QString::fromStdString(it.value().get<std::string>()), RecordFields::value(*f, t));
    }
    EXPECT_EQ(keys.join(u','), kJsonKeys);
    EXPECT_EQ(QString::fromStdString(doc["record"]["JLR_DWZW"].get<std::string>()), u"纪委办公室"_s);

    QString error;
    const auto back = RecordJson::read(bytes, &error);
    ASSERT_TRUE(back) << error.toStdString();
    expectSameRecord(t, *back);

    const QString in = path(u"r.json"_s), out = path(u"thnr.txt"_s);
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QProcess py;
    py.start(u"python3"_s, {u"-c"_s,
                            u"import json,sys\n"
                            "d=json.loads(open(sys.argv[1],encoding='gb18030',newline='').read())\n"
                            "open(sys.argv[2],'w',encoding='utf-8',newline='').write(d['record']['THNR']+'|'+"
                            "','.join(d['record'].keys()))"_s,
                            in, out});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().constData();
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(result.readAll()), kBody + u'|' + kJsonKeys);
}

TEST_F(ExchangeTest, JsonThatIsNoRecordIsRefused)
{
    for (const QByteArray &bad :
         {QByteArray(), QByteArray("{\"record\":"), QByteArray("[1]"), QByteArray("{\"record\":{\"AJMC\":5}}"),
          QByteArray("{\"record\":{\"THDX_CSRQ\":\"1980-13-01\"}}")}) {
        QString error;
        EXPECT_FALSE(RecordJson::read(bad, &error)) << bad.constData();
        EXPECT_TRUE(hasChinese(error)) << bad.constData();
    }
}

TEST_F(ExchangeTest, TransferFileIsLengthAndAes128EcbBlocksWithTheShippedKey)
{
    const QByteArray plain = "<?xml version=\"1.0\"?><Record/>"; // 30 bytes: two blocks
    const QByteArray k = key();
    EXPECT_EQ(k, QByteArray("tivbor") + QByteArray(10, '\0'));
    const QByteArray file = TransferFile::encipher(plain, k);
    ASSERT_EQ(file.size(), 8 + 32);
    EXPECT_EQ(qFromLittleEndian<qint64>(file.constData()), 30);

    // The same blocks as an independent AES implementation gives.
    QProcess ssl;
    ssl.start(u"openssl"_s, {u"enc"_s, u"-aes-128-ecb"_s, u"-nopad"_s, u"-K"_s, QString::fromLatin1(k.toHex())});
    ASSERT_TRUE(ssl.waitForStarted());
    ssl.write(plain + QByteArray(2, '\0'));
    ssl.closeWriteChannel();
    ASSERT_TRUE(ssl.waitForFinished(30000));
    EXPECT_EQ(ssl.readAllStandardOutput(), file.mid(8));

    QString error;
    EXPECT_EQ(TransferFile::decipher(file, k, &error).value_or(QByteArray()), plain) << error.toStdString();
}

TEST_F(ExchangeTest, MalformedTransferFilesAreRefusedAndInsertNothing)
{
    QString error;
    const QByteArray valid = *RecordExchange::exportBytes(sample(), RecordExchange::Format::Transfer, key(), &error);
    auto withLength = [&](qint64 length) {
        QByteArray f = valid;
        qToLittleEndian<qint64>(length, f.data());
        return f;
    };
    QByteArray random(4096, '\0');
    QRandomGenerator gen(16);
    for (char &c : random)
        c = char(gen.bounded(256));
    QByteArray badXml = RecordXml::write(sample(), &error);
    badXml.replace("2026-12-10 11:30:00", "2026-12-10 25:30:00");
    // Random blocks behind a fitting length: deciphered, the padding is not zero.
    QByteArray randomBlocks(8, '\0');
    qToLittleEndian<qint64>(60, randomBlocks.data());
    randomBlocks += random.left(64);
    const struct
    {
        const char *name;
        QByteArray file;
        QString reason;
    } cases[] = {
        {"0 bytes", QByteArray(), u"空"_s},
        {"shorter than the length", valid.left(5), u"长度"_s},
        {"truncated block", valid.left(valid.size() - 7), u"16字节"_s},
        {"length larger than the data", withLength(valid.size()), u"大于"_s},
        {"negative length", withLength(-16), u"大于"_s},
        {"length not matching the blocks", withLength(10), u"不符"_s},
        {"random bytes", random, u"笔录文件"_s},
        {"random blocks", randomBlocks, u"密钥"_s},
        {"other key", TransferFile::encipher(RecordXml::write(sample()), TransferFile::keyBytes(u"other"_s)), u""_s},
        {"impossible date", TransferFile::encipher(badXml, key()), u"THJSSJ"_s},
    };
    for (const auto &c : cases) {
        const RecordExchange::ImportOutcome r = import(c.file);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.error.contains(c.reason)) << c.name << ": " << r.error.toStdString();
        EXPECT_TRUE(hasChinese(r.error)) << c.name;
    }
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(ExchangeTest, ImportGivesANewNumberOfTodayTheSameFieldsAndTheImportingOwner)
{
    const Transcript original = stored(sample());
    ASSERT_FALSE(original.rowId.isEmpty());
    QString error;
    const auto file = RecordExchange::exportBytes(original, RecordExchange::Format::Transfer, key(), &error);
    ASSERT_TRUE(file) << error.toStdString();

    const RecordExchange::ImportOutcome first = import(*file);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.transcriptNo, u"20261214001"_s);
    const RecordExchange::ImportOutcome second = import(*file);
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    EXPECT_EQ(second.transcriptNo, u"20261214002"_s);

    const auto imported = TranscriptStore::load(m_session->database(), first.id);
    ASSERT_TRUE(imported);
    expectSameRecord(original, *imported);
    EXPECT_EQ(imported->number, u"20261214001"_s);
    EXPECT_EQ(imported->ownerNo, u"zhao"_s);
    EXPECT_EQ(imported->title, u"关于“朱镕”反映问题的谈话 O'Brien"_s);
    EXPECT_EQ(column(first.id, u"sfjm"_s).toInt(), 0);
    EXPECT_TRUE(column(first.id, u"thdx_gzsj"_s).isNull());
    // Empty values are empty text.
    EXPECT_FALSE(column(first.id, u"thdx_cym"_s).isNull());
    EXPECT_FALSE(column(first.id, u"thdx_gj"_s).isNull());
    EXPECT_FALSE(column(first.id, u"thdx_rdsj"_s).isNull());
    EXPECT_EQ(column(first.id, u"thnr"_s).toString(), column(original.rowId, u"thnr"_s).toString());
    EXPECT_EQ(column(first.id, u"thnr"_s).toString(), kBody);
}

// A body longer than libxml2's usual limit of one text node (10 MB) comes
// back whole; a file above the import's limit is refused before it is read.
TEST_F(ExchangeTest, ALongBodyImportsWholeAndAnOversizedFileIsRefused)
{
    Transcript t = sample();
    QString body = u"问：请说明情况。\r\n答："_s;
    body += QString(11 * 1000 * 1000, u'a');
    t.setBodyText(body);
    QString error;
    const auto file = RecordExchange::exportBytes(t, RecordExchange::Format::Transfer, key(), &error);
    ASSERT_TRUE(file) << error.toStdString();
    const RecordExchange::ImportOutcome in = import(*file);
    ASSERT_TRUE(in.ok) << in.error.toStdString();
    EXPECT_EQ(column(in.id, u"thnr"_s).toString().size(), body.size());

    EXPECT_TRUE(RecordExchange::transferFileSizeProblem(TransferFile::kMaxFileBytes).isEmpty());
    const QString problem = RecordExchange::transferFileSizeProblem(qint64(512) * 1024 * 1024);
    EXPECT_EQ(problem, u"笔录文件太大（512.0 MB）：能导入的笔录文件最大为 64.0 MB"_s);
    QByteArray oversized(TransferFile::kMaxFileBytes + 16, '\0');
    const RecordExchange::ImportOutcome refused = import(oversized);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.startsWith(u"笔录文件太大"_s)) << refused.error.toStdString();
}

TEST_F(ExchangeTest, EmptyDatesStayNullThroughEveryFormat)
{
    Transcript t = sample();
    t.start = {};
    t.end = {};
    t.subject.birthDate = {};
    t.subject.partyDate = std::nullopt;
    const Transcript s = stored(t);
    QString error;
    for (auto format : {RecordExchange::Format::Xml, RecordExchange::Format::Json, RecordExchange::Format::Transfer}) {
        const auto bytes = RecordExchange::exportBytes(s, format, key(), &error);
        ASSERT_TRUE(bytes) << error.toStdString();
        const std::optional<Transcript> back = format == RecordExchange::Format::Xml
                                                   ? RecordXml::read(*bytes, {schema()}, &error)
                                               : format == RecordExchange::Format::Json
                                                   ? RecordJson::read(*bytes, &error)
                                                   : RecordExchange::readTransferFile(*bytes, key(), schema(), &error);
        ASSERT_TRUE(back) << error.toStdString();
        expectSameRecord(s, *back);
        EXPECT_FALSE(back->start.isValid());
        EXPECT_FALSE(back->subject.birthDate.isValid());
    }
    const RecordExchange::ImportOutcome r =
        import(*RecordExchange::exportBytes(s, RecordExchange::Format::Transfer, key(), &error));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    for (const QString &c : {u"thkssj"_s, u"thjssj"_s, u"thdx_csrq"_s, u"thdx_rdsj"_s, u"thdx_gzsj"_s})
        EXPECT_TRUE(column(r.id, c).isNull()) << c.toStdString();
}

TEST_F(ExchangeTest, AnEncipheredTranscriptIsNotExported)
{
    Transcript t = sample();
    t.enciphered = true;
    t.cipherText = u"ABCDEF"_s;
    QString error;
    EXPECT_FALSE(RecordExchange::exportBytes(t, RecordExchange::Format::Transfer, key(), &error));
    EXPECT_TRUE(error.contains(u"加密"_s));
}

TEST_F(ExchangeTest, CommandLineExportsAndImportsWithASummaryPerFile)
{
    const Transcript t = stored(sample());
    m_session.reset();
    auto run = [&](const QStringList &args, QString *output = nullptr) {
        QProcess p;
        startCli(p, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    };
    const QString bl = path(u"导出文件/t.BL"_s), xml = path(u"t.xml"_s), json = path(u"t.json"_s);
    QDir().mkpath(path(u"导出文件"_s));
    EXPECT_EQ(run({u"export"_s, u"--home"_s, m_home, u"--user"_s, u"admin"_s, u"--number"_s, t.number, u"--format"_s,
                   u"bl"_s, bl}),
              0);
    EXPECT_EQ(run({u"export"_s, u"--home"_s, m_home, u"--user"_s, u"admin"_s, u"--id"_s, t.rowId, u"--format"_s,
                   u"xml"_s, xml}),
              0);
    EXPECT_EQ(run({u"export"_s, u"--home"_s, m_home, u"--user"_s, u"admin"_s, u"--id"_s, t.rowId, u"--format"_s,
                   u"json"_s, json}),
              0);
    EXPECT_NE(run({u"export"_s, u"--home"_s, m_home, u"--user"_s, u"nobody"_s, u"--id"_s, t.rowId, u"--format"_s,
                   u"xml"_s, xml}),
              0);
    QFile x(xml), j(json);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly) && j.open(QIODevice::ReadOnly));
    QString error;
    const QByteArray xmlBytes = x.readAll();
    EXPECT_TRUE(RecordXml::read(xmlBytes, {schema()}, &error)) << error.toStdString();
    EXPECT_EQ(j.readAll(), RecordJson::write(t));

    const QString junk = path(u"junk.BL"_s);
    QFile jf(junk);
    ASSERT_TRUE(jf.open(QIODevice::WriteOnly));
    jf.write("not a transfer file");
    jf.close();
    QString output;
    EXPECT_EQ(run({u"import"_s, u"--home"_s, m_home, u"--user"_s, u"admin"_s, bl, junk, bl}, &output), 1);
    const QStringList lines = output.trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 3) << output.toStdString();
    EXPECT_TRUE(lines[0].startsWith(bl + u": 导入成功 "_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(junk + u": 失败："_s)) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(u"导入成功"_s)) << lines[2].toStdString();

    restart();
    ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << error.toStdString();
    EXPECT_EQ(rowCount(), 3);
}

// The tool acts as a user only once that user's password, one line of
// standard input, is checked as the login window checks it; otherwise it says
// why, writes nothing and imports nothing.
TEST_F(ExchangeTest, CommandLineActsAsAUserOnlyWithThatUsersPassword)
{
    const Transcript t = stored(sample());
    QString error;
    const auto file = RecordExchange::exportBytes(t, RecordExchange::Format::Transfer, key(), &error);
    ASSERT_TRUE(file) << error.toStdString();
    const QString bl = path(u"t.BL"_s);
    QFile f(bl);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(*file) == file->size());
    f.close();
    ASSERT_TRUE(Db::exec(m_session->database(), u"insert into sysuser(YHBH,YHMC,YHMM,SFYX) values(?,?,?,0)"_s,
                         {u"li"_s, u"李四"_s, hashPassword(u"li-pw"_s)}));
    m_session.reset();
    const auto run = [&](const QString &command, const QString &user, const QByteArray &input, QString *errors) {
        const QString out = path(u"out.xml"_s);
        QFile::remove(out);
        const QStringList args = command == u"export"_s
                                     ? QStringList{u"export"_s, u"--home"_s, m_home,        u"--user"_s, user,
                                                   u"--id"_s,   t.rowId,     u"--format"_s, u"xml"_s,    out}
                                     : QStringList{u"import"_s, u"--home"_s, m_home, u"--user"_s, user, bl};
        QProcess p;
        startCli(p, args, input);
        EXPECT_TRUE(p.waitForFinished(60000));
        *errors = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(QFileInfo::exists(out), p.exitCode() == 0 && command == u"export"_s) << errors->toStdString();
        return p.exitCode();
    };
    struct Case
    {
        QString user;
        QByteArray input;
        QString reason;
    };
    const Case refused[] = {
        {u"admin"_s, "90731\n", u"密码不正确"_s},         {u"admin"_s, "907318x", u"密码不正确"_s},
        {u"admin"_s, "", u"没有输入用户 admin 的密码"_s}, {u"admin"_s, "\n907318\n", u"没有输入用户 admin 的密码"_s},
        {u"li"_s, "li-pw\n", u"不存在或已停用"_s},        {u"nobody"_s, "907318\n", u"不存在或已停用"_s},
    };
    QString errors;
    for (const QString &command : {u"export"_s, u"import"_s}) {
        for (const Case &c : refused) {
            EXPECT_EQ(run(command, c.user, c.input, &errors), 1) << c.input.toStdString();
            EXPECT_TRUE(errors.contains(c.reason)) << command.toStdString() << ": " << errors.toStdString();
        }
    }
    // The password as typed at the login window: surrounding blanks and a
    // Windows line end do not count, the user number's case does not matter.
    EXPECT_EQ(run(u"export"_s, u"ADMIN"_s, " 907318 \r\n", &errors), 0) << errors.toStdString();

    restart();
    ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << error.toStdString();
    EXPECT_EQ(rowCount(), 1);
    // Failed attempts count towards the login's slowing down; the login is logged.
    EXPECT_EQ(Login::failuresSinceLastLogin(m_session->database(), u"admin"_s), 0);
    EXPECT_EQ(Db::scalar(m_session->database(), u"select count(*) from sysLoginFail where YHBH='admin'"_s).toInt(), 4);
    EXPECT_EQ(Db::scalar(m_session->database(), u"select count(*) from sysLog where YHBH='admin'"_s).toInt(), 1);
}

// Each import is reported as soon as it is committed: with the tool stopped
// half way (here: blocked on a pipe that nobody writes, then killed), the
// committed imports are on its output and nothing else was imported.
TEST_F(ExchangeTest, CommandLineReportsEachImportAsItIsCommitted)
{
    const Transcript t = stored(sample());
    QString error;
    const auto file = RecordExchange::exportBytes(t, RecordExchange::Format::Transfer, key(), &error);
    ASSERT_TRUE(file) << error.toStdString();
    m_session.reset();
    const QString bl = path(u"t.BL"_s), pipe = path(u"pipe.BL"_s);
    QFile f(bl);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(*file);
    f.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    QProcess p;
    startCli(p, {u"import"_s, u"--home"_s, m_home, u"--user"_s, u"admin"_s, bl, pipe});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray output;
    for (int i = 0; i < 200 && !output.contains('\n'); ++i) {
        p.waitForReadyRead(100);
        output += p.readAllStandardOutput();
    }
    p.kill();
    p.waitForFinished();
    EXPECT_TRUE(QString::fromUtf8(output).startsWith(bl + u": 导入成功 "_s)) << output.toStdString();

    restart();
    ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << error.toStdString();
    EXPECT_EQ(rowCount(), 2);
}

TEST_F(ExchangeTest, CommandLineWritesTheWordDocumentOfTheKindsTemplate)
{
    const Transcript t = stored(sample());
    Transcript other = sample();
    other.category = u"谈心谈话"_s; // no template of this kind
    const Transcript untemplated = stored(other);
    m_session.reset();
    const auto run = [this](const QString &id, const QString &out, QString *errors) {
        QProcess p;
        startCli(p, {u"export"_s, u"--home"_s, m_home, u"--user"_s, u"admin"_s, u"--id"_s, id, u"--format"_s, u"DOCX"_s,
                     out});
        EXPECT_TRUE(p.waitForFinished(60000));
        *errors = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    const QString out = path(u"朱镕.docx"_s);
    QString errors;
    ASSERT_EQ(run(t.rowId, out, &errors), 0) << errors.toStdString();
    DocxDocument doc;
    ASSERT_EQ(doc.load(out), QString());
    const QString text = doc.paragraphTexts(u"word/document.xml"_s).join(u'\n');
    EXPECT_TRUE(text.contains(u"朱镕"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"路径是 C:\\temp\\a.txt 吗？"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"#THDX"_s)) << text.toStdString();

    const QString missing = path(u"无模板.docx"_s);
    EXPECT_EQ(run(untemplated.rowId, missing, &errors), 1);
    EXPECT_TRUE(errors.contains(u"文件不存在"_s)) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
