/*
 * These tests pin down the results of the shared helper functions: the GBK pair table, the text
 * cipher, identity card checks, ages, Chinese numerals, file names, file-in-use detection and
 * message texts. Most feed a table of inputs to one function and compare the result with a
 * literal; the GBK test compares with iconv instead, and the cipher is also run against a small
 * encipherer written in the test. The file-in-use tests start a shell process that really holds
 * the file open, and wait until that shows before they check anything. Message tests put a
 * RecordingMessageSink in place through a guard, queue answers beforehand and read the recorded
 * messages afterwards.
 */
#include "core/cipher.h"
#include "core/gbkcodec.h"
#include "core/messages.h"
#include "core/utilities.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

// The table of GBK pairs, read from the system's converter a run of pairs at
// a time, gives for every pair what the converter reads from it alone.
TEST(GbkPairs, EveryPairReadsAsTheConverterReadsItAlone)
{
    if (!Gbk::hasPairTable())
        GTEST_SKIP() << "the system's converter has no GBK";
    // The output is little-endian UTF-16 whatever the machine, so the low byte of a character
    // comes first in out.
    const iconv_t cd = iconv_open("UTF-16LE", "GBK");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int characters = 0;
    // The two loops cover 126 lead bytes by 191 trail bytes, 24,066 pairs. That includes pairs GBK
    // leaves undefined, for which the table must give 0.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            char in[2] = {char(lead), char(trail)};
            char out[8] = {};
            char *inPtr = in, *outPtr = out;
            size_t inLeft = 2, outLeft = sizeof out;
            // Passing null buffers puts the converter back in its initial state, so a pair that
            // failed cannot affect how the next one is read.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // A pair counts as read only when the call succeeds, both input bytes are used up and
            // exactly one 16-bit unit comes out (8 - 6 = 2 bytes). Any other outcome is expected
            // as 0.
            const bool read =
                iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0 && sizeof out - outLeft == 2;
            // The shift binds tighter than the or. For D6 D0 the converter writes 2D 4E, giving
            // 0x2D | 0x4E00 = 0x4E2D. The uchar casts keep a byte above 0x7F from being
            // sign-extended.
            const char16_t expected = read ? char16_t(uchar(out[0]) | uchar(out[1]) << 8) : 0;
            ASSERT_EQ(Gbk::pairCharacter(uchar(lead), uchar(trail)), expected) << lead << ' ' << trail;
            characters += expected != 0;
        }
    }
    iconv_close(cd);
    EXPECT_GT(characters, 21000); // nearly all of the 21,886 that GBK defines
}

TEST(Cipher, KnownEncipherment)
{
    // seed 0x10, 'A' = 0x41: (0x10 + 0x41) mod 255 = 0x51, xor 'q' = 0x20
    EXPECT_EQ(encryptTextWithSeed(QStringLiteral("A"), QString(), 0x10), QStringLiteral("1020"));
    EXPECT_EQ(decryptText(QStringLiteral("1020"), QString()), QStringLiteral("A"));
    // A one-byte text uses only the first byte of the key. This key begins with the same 'q' as in
    // the sum above, so the result equals that of the empty key.
    EXPECT_EQ(decryptText(QStringLiteral("1020"), QStringLiteral("quenta")), QStringLiteral("A"));
    // Lower-case digits and a trailing odd digit are accepted.
    EXPECT_EQ(decryptText(QStringLiteral("1020f"), QString()), QStringLiteral("A"));
    EXPECT_EQ(encryptText(QString(), QStringLiteral("k")), QString());
    EXPECT_EQ(decryptText(QString(), QStringLiteral("k")), QString());
    // Two hex digits for the seed and two for the single byte. The seed differs between calls, so
    // only the length can be compared here.
    EXPECT_EQ(encryptText(QStringLiteral("x"), QStringLiteral("k")).size(), 4);
    EXPECT_EQ(encryptText(QStringLiteral("谈话"), QStringLiteral("k")).size(), 2 + 2 * 4); // GBK bytes
}

TEST(Cipher, RoundTripsForRandomTextsKeysAndSeeds)
{
    // The fixed seed gives the same 500 cases on every run, so a failure can be repeated.
    QRandomGenerator rng(20191107);
    const QString alphabet = QStringLiteral("abcXYZ019 '%_\"\\问答：。，谈话笔录纪委监察");
    for (int i = 0; i < 500; ++i) {
        QString plain, key;
        // Texts have 1 to 40 characters and keys 0 to 11, so the empty key and keys shorter than
        // the text both occur.
        const int n = 1 + rng.bounded(40), m = rng.bounded(12);
        for (int j = 0; j < n; ++j)
            plain += alphabet[rng.bounded(alphabet.size())];
        for (int j = 0; j < m; ++j)
            key += alphabet[rng.bounded(alphabet.size())];
        const int seed = rng.bounded(256);
        const QString hex = encryptTextWithSeed(plain, key, seed);
        bool ok = false;
        ASSERT_EQ(decryptText(hex, key, &ok), plain) << qPrintable(plain) << " seed " << seed;
        EXPECT_TRUE(ok);
    }
    // Every byte value 1..255 in every position survives every seed.
    QByteArray all;
    // Zero stays out of the list: the cipher adds each byte modulo 255, where 0 and 255 leave the
    // same remainder.
    for (int b = 1; b < 256; ++b)
        all.append(static_cast<char>(b));
    // The list starts at 1, so its first 0x7F bytes are the values 1 to 127, and the text has 127
    // characters, one per byte.
    const QString text = Gbk::decode(all.left(0x7F)); // ASCII part: bytes map to themselves
    for (int seed = 0; seed < 256; ++seed)
        ASSERT_EQ(
            decryptText(encryptTextWithSeed(text, QStringLiteral("pewtermarsh"), seed), QStringLiteral("pewtermarsh")),
            text);
}

TEST(Cipher, EnciphermentsDifferAndBadInputIsReported)
{
    // A set keeps equal results once. Text and key are the same in all twenty calls, so a size
    // above 1 shows that encryptText itself varies the seed.
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i)
        seen.insert(encryptText(QStringLiteral("907318"), QStringLiteral("pewtermarsh")));
    EXPECT_GT(seen.size(), 1);
    // In turn: no hex digits at all, a readable seed followed by a bad digit, a single digit that
    // is too short for a seed, and characters outside ASCII.
    for (const QString &bad :
         {QStringLiteral("zz"), QStringLiteral("12G4"), QStringLiteral("1"), QStringLiteral("口令")}) {
        // The flag starts at the opposite of the expected value, so the check fails if decryptText
        // leaves it untouched.
        bool ok = true;
        EXPECT_EQ(decryptText(bad, QStringLiteral("k"), &ok), QString()) << qPrintable(bad);
        EXPECT_FALSE(ok) << qPrintable(bad);
    }
}

// Every character survives the cipher (GB18030 bytes), and values stored by
// older installations, GBK bytes, read exactly as before: the single byte 0x80
// was the euro sign there.
TEST(Cipher, KeepsEveryCharacterAndReadsOldValuesAsBefore)
{
    // The first text has characters beyond the 16-bit range, which GBK cannot hold and GB18030
    // writes in four bytes. The second has the euro sign, whose older stored form is checked
    // further down.
    for (const QString &text : {QStringLiteral("王𠇔，😀"), QStringLiteral("€100元"), QStringLiteral("a\u00B7b—c")}) {
        bool ok = false;
        EXPECT_EQ(decryptText(encryptText(text, QStringLiteral("k")), QStringLiteral("k"), &ok), text)
            << qPrintable(text);
        EXPECT_TRUE(ok);
    }
    // The scrambler over raw bytes, as older installations stored them.
    const auto oldCipher = [](const QByteArray &bytes, const QByteArray &key, int seed) {
        QString hex = QStringLiteral("%1").arg(seed, 2, 16, QLatin1Char('0')).toUpper();
        int a = seed;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // Each output value feeds the next step, so a byte's encipherment depends on all bytes
            // before it. With seed 0x21, byte 0x80 and key 'k' (0x6B): (0x21 + 0x80) mod 255 =
            // 0xA1, xor 0x6B = 0xCA, so the text starts "21CA". An empty key would divide by zero
            // in the index of the next line.
            a = (a + static_cast<unsigned char>(bytes[i])) % 255;
            a ^= static_cast<unsigned char>(key[i % key.size()]);
            hex += QStringLiteral("%1").arg(a, 2, 16, QLatin1Char('0')).toUpper();
        }
        return hex;
    };
    // The literal is split after \x80 because a hex escape takes in every hex digit that follows,
    // and would swallow the "100".
    EXPECT_EQ(decryptText(oldCipher(QByteArray("\x80"
                                               "100\xD4\xAA"),
                                    "k", 0x21),
                          QStringLiteral("k")),
              QStringLiteral("€100元"));
    // The question marks are ordinary bytes in the stored value. They must come back as question
    // marks and leave the two-byte characters around them intact.
    EXPECT_EQ(decryptText(oldCipher(QByteArray("\xCD\xF5?\xA3\xAC?"), "k", 0x21), QStringLiteral("k")),
              QStringLiteral("王?，?"));
}

TEST(IdCard, NationalCheckCases)
{
    // A fixed day keeps the age cases stable: a birth in 2030 lies in the future, and one in 1870
    // is 156 years back.
    const QDate today(2026, 12, 14);
    // The rows also fix which fault is reported when several apply. "110105194912310Y" has 16
    // characters and a bad last one, and the length is what gets named. Positions in the messages
    // count from 1. For the first number the weighted digit sum is 167, and 167 mod 11 = 2 stands
    // for the check character X.
    struct Case
    {
        const char16_t *number;
        const char16_t *fault; // empty = valid
    } cases[] = {
        {u"11010519491231002X", u""},
        {u"11010519491231002x", u""},
        {u"440524188001010014", u""},
        {u"11010519491231003X", u"末尾验证码验证不通过，请输入正确的身份证号码！"},
        {u"21010519491231002X", u"末尾验证码验证不通过，请输入正确的身份证号码！"},
        {u"110105491231002", u""}, // old 15-digit number: 19491231, no check sum
        {u"1101051949123100", u"请输入新代18位身份证号码！"},
        {u"11010519491231002", u"请输入新代18位身份证号码！"},
        {u"11010A19491231002X", u"第6位字符验证不通过，请输入正确的身份证号码！"},
        {u"110105194912310Y", u"请输入新代18位身份证号码！"},
        {u"11010519491231002Y", u"末尾字符验证不通过，请输入正确的身份证号码！"},
        {u"110105194913310025", u"出生日期验证不通过，日期无效，请输入正确的身份证号码！"},
        {u"110105203001010012", u"出生日期验证不通过，年龄为负，请输入正确的身份证号码！"},
        {u"110105187001010011", u"出生日期验证不通过，年龄超限，请输入正确的身份证号码！"},
        {u"11010549A231002", u"第9位字符验证不通过，请输入正确的身份证号码！"},
        {u"110105491331002", u"出生日期验证不通过，日期无效，请输入正确的身份证号码！"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(idCardNoFault(QString::fromUtf16(c.number), today), QString::fromUtf16(c.fault))
            << qPrintable(QString::fromUtf16(c.number));
    }
    // Changing any one of the first 17 digits breaks the check sum.
    const QString good = QStringLiteral("11010519491231002X");
    for (int i = 0; i < 17; ++i) {
        QString changed = good;
        // Adding 5 modulo 10 moves a digit up or down by exactly 5. None of the weights is a
        // multiple of 11, so the remainder of the sum changes in every position.
        changed[i] = QChar(u'0' + (good[i].unicode() - u'0' + 5) % 10);
        const QString fault = idCardNoFault(changed, today);
        // Only the presence of a fault is checked, because a changed digit in the birth date may
        // be refused for the date before the check sum is reached.
        EXPECT_FALSE(fault.isEmpty()) << i;
    }
}

TEST(IdCard, CheckShowsItsMessage)
{
    RecordingMessageSink sink;
    // The guard is declared after the sink it points to, so it is destroyed first and never
    // outlives it.
    ScopedMessageSink guard(&sink);
    EXPECT_TRUE(checkIdCardNo(QStringLiteral("11010519491231002X")));
    EXPECT_TRUE(sink.shown().isEmpty());
    EXPECT_FALSE(checkIdCardNo(QStringLiteral("123")));
    ASSERT_EQ(sink.shown().size(), 1);
    EXPECT_EQ(sink.lastText(), QStringLiteral("请输入新代18位身份证号码！"));
}

TEST(Age, WholeYearsOf365Point25Days)
{
    // Noon matters for the next step: going back 30 * 365.25 - 1 = 10,956.5 days lands at the
    // start of 15 December 1996, one day short of thirty years.
    const QDateTime ref(QDate(2026, 12, 14), QTime(12, 0));
    // 365.25 * 30 days minus one day before the reference.
    const QDate birth = ref.addSecs(-static_cast<qint64>((365.25 * 30 - 1) * 86400)).date();
    EXPECT_EQ(ageText(ref, birth), QStringLiteral("29岁"));
    // An age below one year gives no text at all rather than a zero, and so does an invalid birth
    // date below.
    EXPECT_EQ(ageText(ref, QDate(2026, 12, 14)), QString());
    EXPECT_EQ(ageText(ref, QDate(1970, 1, 1)), QStringLiteral("56岁"));
    EXPECT_EQ(ageText(ref, QDate()), QString());
}

TEST(ChineseNumerals, Cases)
{
    // The leading 一 is dropped for 10 to 19 and for 十万, but kept inside a number, as in 110 and
    // 10010. A run of zeros gives a single 零, as in 1001. The thirteen-digit number is read digit
    // by digit instead of by units.
    struct Case
    {
        double x;
        const char16_t *text;
    } cases[] = {
        {0, u"零"},
        {10, u"十"},
        {12, u"十二"},
        {20, u"二十"},
        {105, u"一百零五"},
        {100, u"一百"},
        {1001, u"一千零一"},
        {0.5, u"零点五"},
        {3, u"三"},
        {110, u"一百一十"},
        {10010, u"一万零一十"},
        {100000, u"十万"},
        {1000000, u"一百万"},
        {12.25, u"十二点二五"},
        {100000000, u"一亿"},
        {-3, u"负三"},
        {1234567890123.0, u"一二三四五六七八九零一二三"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numberToChinese(c.x), QString::fromUtf16(c.text)) << c.x;
    // NaN has no reading and gives an empty text.
    EXPECT_EQ(numberToChinese(std::nan("")), QString());
}

TEST(SmallHelpers, SplitRoundAndDoubleByte)
{
    // Empty parts are dropped, both between two separators and after the last one.
    EXPECT_EQ(splitText(QStringLiteral("a,,b,"), QStringLiteral(",")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(splitText(QString(), QStringLiteral(",")), QStringList());
    // The nearest double to 2.675 lies slightly below it, so rounding its exact value would give
    // 2.67. The helper must round the number as it is written in decimal.
    EXPECT_DOUBLE_EQ(roundDecimals(2, 2.675), 2.68);
    EXPECT_DOUBLE_EQ(roundDecimals(0, 2.5), 3.0);
    // Halves go away from zero on both sides, not to the nearest even number.
    EXPECT_DOUBLE_EQ(roundDecimals(0, -2.5), -3.0);
    EXPECT_DOUBLE_EQ(roundDecimals(1, 0.04), 0.0);
    EXPECT_DOUBLE_EQ(roundDecimals(3, 37.7953), 37.795);
    EXPECT_TRUE(isDoubleByteStart(QStringLiteral("问：")));
    EXPECT_FALSE(isDoubleByteStart(QStringLiteral("A问")));
    EXPECT_FALSE(isDoubleByteStart(QString()));
}

TEST(SmallHelpers, PlainFileNames)
{
    for (const char16_t *good : {u"谈话笔录", u"a.b", u"询问笔录 (2)", u".hidden"})
        EXPECT_TRUE(isPlainFileName(QString::fromUtf16(good))) << QString::fromUtf16(good).toStdString();
    // A name is refused when empty, when it holds a slash, backslash or control character, and
    // when two dots stand together anywhere in it, as in "x..y".
    for (const char16_t *bad :
         {u"", u".", u"..", u"../../tmp/x/evil", u"a/b", u"a\\b", u"/abs", u"x..y", u"a\nb", u"a\tb"})
        EXPECT_FALSE(isPlainFileName(QString::fromUtf16(bad))) << QString::fromUtf16(bad).toStdString();
}

TEST(FileNameFromText, RefusedCharactersBecomeUnderscoresAndLongTextsAreCut)
{
    // Each refused character is replaced one for one, and the limit counts UTF-8 bytes: 3 + 3 + 4
    // = 10 passes 9, so the last character goes whole, and 180 / 3 leaves 60 of the hundred. The
    // text ".." comes back unchanged, although isPlainFileName refuses it as a name.
    const struct
    {
        QString text;
        int maxBytes;
        QString expected;
    } cases[] = {
        {u"关于A/B\"问题\"的谈话"_s, 180, u"关于A_B_问题_的谈话"_s},
        {u"a\\b:c*d?e<f>g|h"_s, 180, u"a_b_c_d_e_f_g_h"_s},
        {u"第一\t二\n三"_s, 180, u"第一_二_三"_s},
        {u".."_s, 180, u".."_s},
        {u"喆堃𠮷"_s, 9, u"喆堃"_s}, // 𠮷 would pass 9 bytes, and is never cut in half
        {QString(100, u'谈'), 180, QString(60, u'谈')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fileNameFromText(c.text, c.maxBytes), c.expected) << c.text.toStdString();
}

TEST(FileInUse, AnotherWriterOrLockMeansInUse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    EXPECT_FALSE(isFileInUse(path)); // missing
    {
        // The block closes the file before the next check, so this process no longer holds it for
        // writing.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    EXPECT_FALSE(isFileInUse(path));

    // Another process holding the file open for writing.
    QProcess writer;
    // The path arrives as $0, so it needs no quoting in the script. Descriptor 3 is opened for
    // appending, which leaves the content alone, and exec turns the shell into sleep, so kill()
    // hits the very process that holds the file.
    writer.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3>>\"$0\"; exec sleep 5"), path});
    ASSERT_TRUE(writer.waitForStarted());
    bool seen = false;
    // waitForStarted only tells that the shell runs, not that it has opened the file yet. The loop
    // asks up to 50 times, 20 ms apart, well within the five seconds of sleep.
    for (int i = 0; i < 50 && !seen; ++i) {
        seen = isFileInUse(path);
        if (!seen)
            QThread::msleep(20);
    }
    EXPECT_TRUE(seen);
    writer.kill();
    // The descriptor is closed only when the process has ended, so the check has to wait for that.
    writer.waitForFinished();
    EXPECT_FALSE(isFileInUse(path));

    // A reader does not make the file busy.
    QProcess reader;
    reader.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; exec sleep 5"), path});
    ASSERT_TRUE(reader.waitForStarted());
    // A reader gives no sign to wait for, so a fixed pause lets the shell open the file first.
    QThread::msleep(100);
    EXPECT_FALSE(isFileInUse(path));
    reader.kill();
    reader.waitForFinished();
}

// A settings file read while nobody writes it: a file in use gives nothing
// until it has been read once; an unchanged file is answered again even while
// a writer holds it; a changed file is read anew.
TEST(FileInUse, ReadUnlessInUseRereadsOnlyChangedFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("规则.ini"));
    EXPECT_FALSE(readTextFileUnlessInUse(path).has_value()); // missing
    // Written some minutes ago (a file just written is never answered from memory).
    const QDateTime now = QDateTime::currentDateTime();
    // The modification time counts back from the one moment in now, so two writes with the same
    // minutesAgo get exactly the same time.
    auto write = [&path, &now](const QByteArray &bytes, int minutesAgo) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // The bytes must reach the file before its time is set. A write left until the file closes
        // would move the time forward again.
        f.flush();
        ASSERT_TRUE(f.setFileTime(now.addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime));
    };
    write(Gbk::encode(QStringLiteral("问：甲")), 10);

    QProcess writer;
    // The same QProcess is used again, so the previous run must have been killed and waited for.
    // The wait makes sure the file really counts as in use before the test goes on.
    auto holdOpen = [&writer, &path] {
        writer.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec 3>>\"$0\"; exec sleep 5"), path});
        ASSERT_TRUE(writer.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&path] { return isFileInUse(path); }, 2000));
    };
    holdOpen();
    EXPECT_FALSE(readTextFileUnlessInUse(path).has_value()); // never read: a writer may be half way
    writer.kill();
    writer.waitForFinished();
    EXPECT_EQ(readTextFileUnlessInUse(path), QStringLiteral("问：甲"));

    holdOpen();
    EXPECT_EQ(readTextFileUnlessInUse(path), QStringLiteral("问：甲")); // unchanged since read
    writer.kill();
    writer.waitForFinished();

    // Both texts encode to six bytes and get the same modification time, so the reader has to
    // notice the change by something other than size and time.
    write(Gbk::encode(QStringLiteral("答：乙")), 10); // same size and time, other text
    EXPECT_EQ(readTextFileUnlessInUse(path), QStringLiteral("答：乙"));
    holdOpen();
    // The other process still holds its descriptor, but only sleeps, so this write is the sole
    // change.
    write(Gbk::encode(QStringLiteral("答：丙丁")), 5);
    EXPECT_FALSE(readTextFileUnlessInUse(path).has_value()); // changed while a writer holds it
    writer.kill();
    writer.waitForFinished();
}

TEST(Messages, TableEntriesAndStyles)
{
    RecordingMessageSink sink;
    ScopedMessageSink guard(&sink);
    EXPECT_EQ(showTableMessage(1, QStringLiteral("谈话内容")), MsgResult::Ok);
    // The queued answer goes to the next message. The message before it had none queued and
    // returned Ok.
    sink.queueAnswer(MsgResult::No);
    EXPECT_EQ(showTableMessage(25, QStringLiteral("真的要删除吗？")), MsgResult::No);
    showFailure(QStringLiteral("文件不存在!"));
    ASSERT_EQ(sink.shown().size(), 3);
    EXPECT_EQ(sink.shown()[0].text, QStringLiteral("谈话内容不允许为空，请输入!"));
    EXPECT_EQ(sink.shown()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(sink.shown()[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(sink.shown()[1].icon, MsgIcon::Question);
    EXPECT_EQ(sink.shown()[2].text, QStringLiteral("连接服务器失败，错误原因：文件不存在!"));
    EXPECT_EQ(tableMessageText(16), QStringLiteral("非法用户，退出系统"));
    EXPECT_EQ(tableMessageText(27), QStringLiteral("请输入数字！"));
    // Entry 29 gives back the text passed in, without wording of its own.
    EXPECT_EQ(tableMessageText(29, QStringLiteral("x")), QStringLiteral("x"));
}

} // namespace
