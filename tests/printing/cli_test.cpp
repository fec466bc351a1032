#include "core/gbkcodec.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

// qindral-cli as a user runs it: real files in a program folder.
class CliTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // The build folder is compiled in, so the test runs the same by hand as under CTest.
        m_cli = QDir(QStringLiteral(QINDRAL_BIN_DIR)).filePath(u"qindral-cli"_s);
        ASSERT_TRUE(QFileInfo::exists(m_cli)) << qPrintable(m_cli);
    }
    int run(const QStringList &args, QString *out, QString *err = nullptr,
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(m_cli, args);
        if (!p.waitForFinished(60000))
            return -1;
        *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path(name);
    }
    QString m_cli;
};

TEST_F(CliTest, LayoutPrintsTheLinesTheFootAndTheMetrics)
{
    // A GBK body: the first answer fills more than one line.
    const QString body = write(
        u"body.txt"_s, Gbk::encode(u"问：你好吗？\r\n答：我很好。"_s + QString(30, QChar(0x597D)) + u"\r\n\r\n"_s));
    QString out;
    ASSERT_EQ(run({u"layout"_s, u"--home"_s, m_home, body}, &out), 0);
    const QStringList lines = out.split(u'\n');
    EXPECT_EQ(lines[0], u"问：你好吗？"_s);
    EXPECT_TRUE(lines[1].startsWith(u"答：我很好。"_s));
    EXPECT_TRUE(lines[2].startsWith(u"    好"_s)); // hanging continuation
    EXPECT_TRUE(out.contains(u"\n--foot--\n"_s));
    EXPECT_TRUE(out.contains(u"\ncontentLines=4\n"_s)); // two, one continuation, one empty
    EXPECT_TRUE(out.contains(u"\nlineWidth=56\n"_s));
    EXPECT_TRUE(out.contains(u"\nH=21\nA=10.5"_s));
    EXPECT_TRUE(out.contains(u"以上笔录我已看过，与我所说的相符。"_s));
}

TEST_F(CliTest, BadInputExitsWithAMessage)
{
    QString out, err;
    EXPECT_NE(run({u"layout"_s, u"--home"_s, m_home, path(u"missing.txt"_s)}, &out, &err), 0);
    EXPECT_TRUE(err.contains(u"cannot read"_s));
    EXPECT_NE(run({u"frobnicate"_s}, &out, &err), 0);
    EXPECT_TRUE(err.contains(u"usage:"_s));

    const QString bad = write(u"bad.xml"_s, "<?xml version=\"1.0\"?><Record><THNR>x</Record>");
    EXPECT_NE(run({u"pdf"_s, u"--home"_s, m_home, u"--record"_s, bad, path(u"o.pdf"_s)}, &out, &err), 0);
    EXPECT_TRUE(err.contains(u"XML"_s));
    EXPECT_FALSE(QFile::exists(path(u"o.pdf"_s)));

    QFile::remove(path(u"sys/dysz.ini"_s));
    const QString body = write(u"b.txt"_s, "abc");
    EXPECT_NE(run({u"layout"_s, u"--home"_s, m_home, body}, &out, &err), 0);
    EXPECT_TRUE(err.contains(u"打印参数设置文件不存在，程序退出！"_s));
}

// Without --home the program folder is QINDRAL_HOME's; a folder that is not
// there is named in the message.
TEST_F(CliTest, WithoutHomeTheFolderOfTheEnvironmentIsUsed)
{
    const QString body = write(u"body.txt"_s, "问：你好吗？\r\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QINDRAL_HOME"_s, m_home);
    QString out, err;
    ASSERT_EQ(run({u"layout"_s, body}, &out, &err, env), 0) << qPrintable(err);
    EXPECT_TRUE(out.startsWith(u"问：你好吗？\n"_s)) << qPrintable(out);

    env.insert(u"QINDRAL_HOME"_s, m_home + u"/gone"_s);
    EXPECT_EQ(run({u"layout"_s, body}, &out, &err, env), 1);
    EXPECT_TRUE(err.contains(m_home + u"/gone does not exist"_s)) << qPrintable(err);
    // The option still wins.
    ASSERT_EQ(run({u"layout"_s, u"--home"_s, m_home, body}, &out, &err, env), 0) << qPrintable(err);
}

TEST_F(CliTest, PdfFromAGb2312Record)
{
    const QString xml = u"<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Record><THLB>讯问笔录</THLB><THCS>2</THCS>"
                        u"<THDX_XM>张三</THDX_XM><THNR>问：你叫什么名字？\r\n答：张三。</THNR></Record>"_s;
    const QString record = write(u"r.xml"_s, Gbk::encode(xml));
    QString out, err;
    ASSERT_EQ(run({u"pdf"_s, u"--home"_s, m_home, u"--record"_s, record, path(u"r.pdf"_s)}, &out, &err), 0)
        << err.toStdString();
    EXPECT_TRUE(out.contains(u"pages=1"_s));
    EXPECT_GT(QFileInfo(path(u"r.pdf"_s)).size(), 1000);
}

// The record's own encoding, declared or not, reaches the printed title intact.
TEST_F(CliTest, PdfTitleFromRecordsInEachEncoding)
{
    const QString body = u"<Record><THLB>讯问笔录</THLB><THCS>1</THCS><THNR>问：你叫什么名字？</THNR></Record>"_s;
    const QString utf8Declared = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"_s + body;
    const QString gbkDeclared = u"<?xml version='1.0' encoding='GBK' standalone='yes'?>\n"_s + body;
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"utf-8 declared", utf8Declared.toUtf8()},
        {"utf-8 with a byte order mark", "\xEF\xBB\xBF" + utf8Declared.toUtf8()},
        {"utf-8 without a declaration", body.toUtf8()},
        {"gbk declared", Gbk::encode(gbkDeclared)},
        {"gbk undeclared", Gbk::encode(u"<?xml version=\"1.0\"?>"_s + body)},
    };
    // 讯问笔录 as the PDF writes a text string: UTF-16 in hexadecimal.
    const QByteArray title = "/Title <FEFF8BAF95EE7B145F55>";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString record = write(u"r.xml"_s, c.bytes);
        QFile::remove(path(u"r.pdf"_s));
        QString out, err;
        ASSERT_EQ(run({u"pdf"_s, u"--home"_s, m_home, u"--record"_s, record, path(u"r.pdf"_s)}, &out, &err), 0)
            << err.toStdString();
        QFile pdf(path(u"r.pdf"_s));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.readAll().contains(title));
    }
}

// A character no typeface has is named on standard error; the PDF is still written.
TEST_F(CliTest, PdfWarnsOfCharactersWithoutATypeface)
{
    const QString record = write(u"r.xml"_s, u"<Record><THLB>讯问笔录</THLB><THCS>1</THCS><THNR>问：你叫什么？\r\n"
                                             u"答：张𰀀。</THNR></Record>"_s.toUtf8());
    QString out, err;
    ASSERT_EQ(run({u"pdf"_s, u"--home"_s, m_home, u"--record"_s, record, path(u"r.pdf"_s)}, &out, &err), 0)
        << err.toStdString();
    EXPECT_TRUE(err.contains(u"warning: "_s) && err.contains(u"“𰀀”（U+30000），第1页第2行"_s))
        << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path(u"r.pdf"_s)));
}
