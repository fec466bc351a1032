#include "core/gbkcodec.h"
#include "core/inifile.h"
#include "core/utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <iconv.h>

#include "qtprinters.h"
#include "smalldisk.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs work in a child process whose files may not grow beyond limit bytes
// (as on a full disk: writes fail with "file too large" instead of a signal).
// The child's exit code is work's result.
int runWithFileSizeLimit(rlim_t limit, const std::function<int()> &work)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
            _exit(99);
        _exit(work());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class IniTest : public ::testing::Test
{
protected:
    QString file(const QString &name = QStringLiteral("a.ini")) const { return m_dir.filePath(name); }
    void writeRaw(const QByteArray &bytes, const QString &name = QStringLiteral("a.ini"))
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readRaw(const QString &name = QStringLiteral("a.ini")) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(IniTest, SectionsAndKeysMatchWithoutCase)
{
    writeRaw(Gbk::encode(QStringLiteral("[UnitInfo]\r\nUnitName=某某市纪委\r\n")));
    EXPECT_EQ(readIni(file(), QStringLiteral("unitinfo"), QStringLiteral("UNITNAME")), QStringLiteral("某某市纪委"));
    EXPECT_EQ(readIni(file(), QStringLiteral("UnitInfo"), QStringLiteral("missing"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(readIni(file(QStringLiteral("none.ini")), QStringLiteral("a"), QStringLiteral("b")), QString());
}

TEST_F(IniTest, WriteKeepsOrderCommentsAndAppendsNewKeysAtSectionEnd)
{
    writeRaw("; comment\r\n[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(writeIni(file(), QStringLiteral("a"), QStringLiteral("w"), QStringLiteral("4")));
    ASSERT_TRUE(writeIni(file(), QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("9")));
    ASSERT_TRUE(writeIni(file(), QStringLiteral("C"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(readRaw(), QByteArray("; comment\r\n[A]\r\nx=9\r\ny=2\r\nw=4\r\n\r\n[B]\r\nz=3\r\n[C]\r\nk=v\r\n"));
    EXPECT_EQ(readIniSectionKeys(file(), QStringLiteral("a")),
              (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w")}));
    EXPECT_EQ(readIniSections(file()), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

TEST_F(IniTest, GbkOnDiskAndUtf8BomRead)
{
    ASSERT_TRUE(writeIni(file(), QStringLiteral("笔录类别"), QStringLiteral("1"), QStringLiteral("谈话笔录")));
    EXPECT_EQ(readRaw(), Gbk::encode(QStringLiteral("[笔录类别]\r\n1=谈话笔录\r\n")));
    EXPECT_EQ(readRaw().size(), 24); // two bytes per Chinese character

    writeRaw(QByteArray("\xEF\xBB\xBF") + QStringLiteral("[性别]\n1=男\n").toUtf8(), QStringLiteral("u.ini"));
    EXPECT_EQ(readIni(file(QStringLiteral("u.ini")), QStringLiteral("性别"), QStringLiteral("1")),
              QStringLiteral("男"));
    // Written back in the encoding it came in.
    ASSERT_TRUE(
        writeIni(file(QStringLiteral("u.ini")), QStringLiteral("性别"), QStringLiteral("2"), QStringLiteral("女")));
    EXPECT_TRUE(readRaw(QStringLiteral("u.ini")).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(readIni(file(QStringLiteral("u.ini")), QStringLiteral("性别"), QStringLiteral("2")),
              QStringLiteral("女"));
}

TEST_F(IniTest, Utf8WithoutBomIsReadAsUtf8AndWrittenBackSo)
{
    // As a text editor on Linux saves it: UTF-8, no byte-order mark, LF.
    const QByteArray utf8 = QStringLiteral("; 说明\n[UnitInfo]\nUnitName=某某市纪委\n[性别]\n1=男\n").toUtf8();
    writeRaw(utf8);
    EXPECT_EQ(readIni(file(), QStringLiteral("UnitInfo"), QStringLiteral("UnitName")), QStringLiteral("某某市纪委"));
    ASSERT_TRUE(writeIni(file(), QStringLiteral("UnitInfo"), QStringLiteral("ver"), QStringLiteral("2.0")));
    EXPECT_EQ(readRaw(),
              QStringLiteral("; 说明\r\n[UnitInfo]\r\nUnitName=某某市纪委\r\nver=2.0\r\n[性别]\r\n1=男\r\n").toUtf8());

    // A library text file keeps its encoding too.
    writeRaw(QStringLiteral("第一条\n").toUtf8(), QStringLiteral("t.txt"));
    Gbk::Encoding encoding = Gbk::Encoding::Gbk;
    EXPECT_EQ(Gbk::readTextFile(file(QStringLiteral("t.txt")), nullptr, &encoding), QStringLiteral("第一条\n"));
    EXPECT_EQ(encoding, Gbk::Encoding::Utf8);
    ASSERT_TRUE(Gbk::writeTextFile(file(QStringLiteral("t.txt")), QStringLiteral("第二条\r\n")));
    EXPECT_EQ(readRaw(QStringLiteral("t.txt")), QStringLiteral("第二条\r\n").toUtf8());

    // GBK text that happens to be valid UTF-8 ("说谈" is two byte pairs) stays GBK.
    const struct
    {
        QByteArray bytes;
        Gbk::Encoding expected;
    } cases[] = {
        {Gbk::encode(QStringLiteral("1=说谈\r\n")), Gbk::Encoding::Gbk},
        {Gbk::encode(QStringLiteral("1=张三\r\n")), Gbk::Encoding::Gbk},
        {QByteArray("1=abc\r\n"), Gbk::Encoding::Gbk},
        {QStringLiteral("1=张三").toUtf8(), Gbk::Encoding::Utf8},
        {QByteArray("\xEF\xBB\xBF"
                    "1=a"),
         Gbk::Encoding::Utf8Bom},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Gbk::detectEncoding(c.bytes), c.expected) << c.bytes.toHex().constData();
    ASSERT_EQ(QByteArray("\xCB\xB5\xCC\xB8"), Gbk::encode(QStringLiteral("说谈")));
}

TEST_F(IniTest, KeysCannotBreakTheFileApart)
{
    // Names typed by a user become keys (remembered interviewers, places): none
    // of them may make a section line, a comment, a split key or new lines.
    writeRaw(Gbk::encode(QStringLiteral("[谈话人]\r\n张三=张三\r\n")));
    const struct
    {
        QString key;
        QString stored; // the key as written; empty: refused
    } cases[] = {
        {QStringLiteral("[笔录类别]"), QStringLiteral("笔录类别")},
        {QStringLiteral("a=b"), QStringLiteral("ab")},
        {QStringLiteral(";x"), QStringLiteral("x")},
        {QStringLiteral(" ;[y"), QStringLiteral("y")},
        {QStringLiteral("李四\r\n[Security]\r\nProgramKey=x"), QStringLiteral("李四[SecurityProgramKeyx")},
        {QStringLiteral("王\n五"), QStringLiteral("王五")},
        {QStringLiteral("[]"), QString()},
        {QStringLiteral("=;"), QString()},
    };
    for (const auto &c : cases) {
        QString error;
        const bool written =
            writeIni(file(), QStringLiteral("谈话人"), c.key, QStringLiteral("v\r\n[Security]"), &error);
        EXPECT_EQ(written, !c.stored.isEmpty()) << qPrintable(c.key);
        EXPECT_EQ(written, error.isEmpty()) << qPrintable(c.key);
        if (written) {
            EXPECT_EQ(readIni(file(), QStringLiteral("谈话人"), c.stored), QStringLiteral("v [Security]"));
            EXPECT_EQ(readIni(file(), QStringLiteral("谈话人"), c.key), QStringLiteral("v [Security]"));
        }
    }
    EXPECT_EQ(readIniSections(file()), QStringList{QStringLiteral("谈话人")});
    QStringList expected{QStringLiteral("张三")};
    for (const auto &c : cases) {
        if (!c.stored.isEmpty())
            expected.append(c.stored);
    }
    EXPECT_EQ(readIniSectionKeys(file(), QStringLiteral("谈话人")), expected);
    EXPECT_EQ(QString::fromLatin1(readRaw()).count(u'\n'), expected.size() + 1);
}

TEST(GbkCodec, RoundTripAndBadInput)
{
    const QString text = QStringLiteral("问：谈话笔录 ABC 123，「」《》…—");
    EXPECT_EQ(Gbk::decode(Gbk::encode(text)), text);
    EXPECT_EQ(Gbk::encode(QStringLiteral("张三")), QByteArray("\xD5\xC5\xC8\xFD"));
    // Characters GBK cannot hold take four bytes (GB18030); invalid bytes become U+FFFD.
    EXPECT_EQ(Gbk::encode(QStringLiteral("a😀b")), QByteArray("a\x94\x39\xFC\x36"
                                                             "b"));
    EXPECT_EQ(Gbk::decode(Gbk::encode(QStringLiteral("王𠇔，😀"))), QStringLiteral("王𠇔，😀"));
    EXPECT_EQ(Gbk::decode(QByteArray("a\xFF\xD5\xC5")), QStringLiteral("a\uFFFD张"));
    EXPECT_EQ(Gbk::decode(QByteArray("\xD5")), QStringLiteral("\uFFFD"));
    EXPECT_EQ(Gbk::cellCount(QStringLiteral("问：a1")), 6);
    // A character beyond the basic plane (𠮷 in a name) is 2 cells, as the line breaker counts it.
    EXPECT_EQ(Gbk::cellCount(QStringLiteral("王\U00020BB7a")), 5);
    // A text that starts with U+FEFF keeps it, in GB18030 and in UTF-8 files
    // alike: only the file's own mark is taken off.
    const QString marked = QStringLiteral("\uFEFF\uFEFF张");
    EXPECT_EQ(Gbk::decode(Gbk::encode(marked)), marked);
    EXPECT_EQ(Gbk::decode(QByteArray("\xEF\xBB\xBF") + marked.toUtf8()), marked);
    EXPECT_EQ(Gbk::decode(marked.toUtf8(), Gbk::Encoding::Utf8), marked);
}

TEST_F(IniTest, MalformedInputReadsWhatCanBeRead)
{
    // Lines without "=", a key written twice, a truncated double-byte character,
    // an unclosed section header.
    writeRaw(QByteArray("junk line\r\n[S]\r\nnoequals\r\na=first\r\nA=second\r\nb=") + QByteArray("\xC4") +
             QByteArray("\r\n[T\r\nc=3"));
    EXPECT_EQ(readIni(file(), QStringLiteral("S"), QStringLiteral("a")), QStringLiteral("first"));
    EXPECT_EQ(readIniSection(file(), QStringLiteral("S")).size(), 2);
    EXPECT_EQ(readIni(file(), QStringLiteral("T"), QStringLiteral("c")), QStringLiteral("3"));
    EXPECT_FALSE(readIni(file(), QStringLiteral("S"), QStringLiteral("b")).isEmpty());
}

TEST_F(IniTest, EraseSectionAndKey)
{
    writeRaw("[A]\r\nx=1\r\n[B]\r\ny=2\r\n[C]\r\nz=3\r\n");
    ASSERT_TRUE(eraseIniSection(file(), QStringLiteral("b")));
    ASSERT_TRUE(deleteIniKey(file(), QStringLiteral("C"), QStringLiteral("Z")));
    EXPECT_EQ(readRaw(), QByteArray("[A]\r\nx=1\r\n[C]\r\n"));
}

TEST_F(IniTest, FailedWriteLeavesOldFileWhole)
{
    const QString sub = m_dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString path = sub + QStringLiteral("/a.ini");
    ASSERT_TRUE(writeIni(path, QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(sub).isWritable() && QFile(path).open(QIODevice::Append))
        GTEST_SKIP() << "running with rights that ignore a read-only folder";
    QString error;
    EXPECT_FALSE(writeIni(path, QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readIni(path, QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1"));
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(IniTest, FullDiskKeepsOldFileAndReportsTheReason)
{
    // An ini file, a library text and a raw file, each replaced by content
    // larger than the disk allows: every write fails with a reason and the old
    // file stays whole.
    QString old = QStringLiteral("[谈话人]\r\n");
    for (int i = 1; i <= 128; ++i)
        old += QString::number(i) + QStringLiteral("=张三") + QString::number(i) + QStringLiteral("\r\n");
    const QByteArray oldBytes = Gbk::encode(old);
    const QString big(6000, QChar(u'李'));
    const std::function<bool(const QString &, QString *)> writers[] = {
        [&](const QString &p, QString *e) {
            return writeIni(p, QStringLiteral("谈话人"), QStringLiteral("200"), big, e);
        },
        [&](const QString &p, QString *e) { return Gbk::writeTextFile(p, big, e); },
        [&](const QString &p, QString *e) { return Gbk::writeFileAtomically(p, Gbk::encode(big), e); },
    };
    int n = 0;
    for (const auto &write : writers) {
        const QString name = QStringLiteral("w%1.ini").arg(++n);
        writeRaw(oldBytes, name);
        const QString errorFile = file(name + QStringLiteral(".error"));
        const int code = runWithFileSizeLimit(static_cast<rlim_t>(oldBytes.size()) + 1024, [&] {
            QString error;
            const bool ok = write(file(name), &error);
            QFile out(errorFile);
            if (out.open(QIODevice::WriteOnly))
                out.write(error.toUtf8().left(200));
            return ok ? 1 : 0;
        });
        EXPECT_EQ(code, 0) << "write " << n << " reported success";
        EXPECT_EQ(readRaw(name), oldBytes) << "write " << n;
        EXPECT_FALSE(readRaw(name + QStringLiteral(".error")).isEmpty()) << "write " << n << " gave no reason";
        EXPECT_EQ(QDir(m_dir.path()).entryList({name + QStringLiteral("*")}, QDir::Files).size(), 2)
            << "temporary file left behind";
    }
    // Within the limit the same write succeeds.
    const int code = runWithFileSizeLimit(1 << 20, [&] {
        return writeIni(file(QStringLiteral("w1.ini")), QStringLiteral("谈话人"), QStringLiteral("200"), big) ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readIni(file(QStringLiteral("w1.ini")), QStringLiteral("谈话人"), QStringLiteral("200")), big);
}

// On a disk that is really full the reason says so and names the file kept.
TEST(AtomicWrite, AFullDiskIsNamedAndTheOldFileKept)
{
    const SmallDisk disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small disk needs root";
    const QString path = disk.filePath(QStringLiteral("谈话笔录.docx"));
    const QByteArray old(8000, 'o');
    ASSERT_TRUE(Gbk::writeFileAtomically(path, old));
    disk.fill();
    QString error;
    EXPECT_FALSE(Gbk::writeFileAtomically(path, QByteArray(64000, 'n'), &error));
    EXPECT_EQ(error, QStringLiteral("无法保存文件“%1”：磁盘空间已满。原来的文件保持不变").arg(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
}

TEST(GbkCodec, OldGbkBytesReadExactlyAsBefore)
{
    // Every double-byte GBK character reads as the system's GBK converter reads it.
    iconv_t cd = iconv_open("UTF-8", "GBK");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int checked = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            char out[8];
            char *inPtr = in;
            char *outPtr = out;
            size_t inLeft = 2;
            size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
                continue;
            const QByteArray bytes(in, 2);
            const QString expected = QString::fromUtf8(out, outPtr - out);
            ASSERT_EQ(Gbk::decode(bytes), expected) << bytes.toHex().constData();
            ASSERT_EQ(Gbk::encode(expected), bytes) << bytes.toHex().constData();
            ++checked;
        }
    }
    iconv_close(cd);
    EXPECT_GT(checked, 21000);
    // The single byte 0x80 is the euro sign in GBK (GB18030 has no reading for it).
    EXPECT_EQ(Gbk::decode(QByteArray("a\x80"
                                     "b")),
              QStringLiteral("a€b"));
}

// Long texts read character by character as each pair reads alone, with any
// mix of ASCII, and a bad byte anywhere still turns the whole text over to the
// converter (U+FFFD for the bad byte, the rest unchanged).
TEST(GbkCodec, LongTextsReadAsTheirPairs)
{
    QByteArray all;
    QString expected;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const QByteArray pair(bytes, 2);
            const QString one = Gbk::decode(pair);
            if (one.size() != 1 || one == QStringLiteral("\uFFFD"))
                continue;
            all += pair + (trail % 7 ? "" : "x\r\n");
            expected += one + (trail % 7 ? QString() : QStringLiteral("x\r\n"));
        }
    }
    ASSERT_GT(expected.size(), 21000);
    EXPECT_EQ(Gbk::decode(all), expected);
    EXPECT_EQ(Gbk::detectEncoding(all), Gbk::Encoding::Gbk);
    EXPECT_EQ(Gbk::decode(all + "\xFF" + all), expected + QStringLiteral("\uFFFD") + expected);
    EXPECT_EQ(Gbk::decode(all + "\xD5"), expected + QStringLiteral("\uFFFD"));
    EXPECT_EQ(Gbk::detectEncoding(QStringLiteral("第十条　受贿").toUtf8()), Gbk::Encoding::Utf8);
}

TEST_F(IniTest, NoCharacterIsLostInFiles)
{
    // Beyond GBK in an ini file and a library text: kept, and GBK text stays GBK bytes.
    const QString name = QStringLiteral("王𠇔，😀");
    ASSERT_TRUE(writeIni(file(), QStringLiteral("谈话人"), QStringLiteral("1"), name));
    EXPECT_EQ(readIni(file(), QStringLiteral("谈话人"), QStringLiteral("1")), name);
    EXPECT_TRUE(readRaw().startsWith(Gbk::encode(QStringLiteral("[谈话人]\r\n1=王"))));
    ASSERT_TRUE(Gbk::writeTextFile(file(QStringLiteral("t.txt")), name));
    EXPECT_EQ(Gbk::readTextFile(file(QStringLiteral("t.txt"))), name);

    // A character not even GB18030 holds: the file is written in UTF-8 instead.
    const QString privateUse = QStringLiteral("甲\uE78D乙");
    ASSERT_TRUE(Gbk::writeTextFile(file(QStringLiteral("p.txt")), privateUse));
    EXPECT_TRUE(readRaw(QStringLiteral("p.txt")).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(Gbk::readTextFile(file(QStringLiteral("p.txt"))), privateUse);
}

TEST_F(IniTest, FileThatCannotBeReadWithoutLossIsNotRewritten)
{
    // A stray byte (0x80, 0xFF) or a cut character: reading shows what it can,
    // writing keeps the file as it is and says why.
    const QByteArray damaged[] = {
        QByteArray("[A]\r\nx=1\r\ny=\x80\r\n"),
        QByteArray("[A]\r\nx=1\r\ny=\xFF\xD5\xC5\r\n"),
        QByteArray("[A]\r\nx=1\r\ny=\xD5"),
    };
    for (const QByteArray &bytes : damaged) {
        writeRaw(bytes);
        EXPECT_EQ(readIni(file(), QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1"));
        QString error;
        EXPECT_FALSE(writeIni(file(), QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2"), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("无法识别"))) << qPrintable(error);
        EXPECT_EQ(readRaw(), bytes);
        EXPECT_FALSE(Gbk::writeTextFile(file(), QStringLiteral("new"), &error));
        EXPECT_EQ(readRaw(), bytes);
    }
}

} // namespace
