// The check code of a printed page and the installation's secret that keys it.
#include "printing/checkcode.h"
#include "testhome.h"

#include <QFile>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

class CheckCodeTest : public TestHome
{
};

const QString kPage = u"关于与张三核实情况的笔录\n问：你叫什么名字？\n答：张三。 第1页 共3页"_s;

} // namespace

// Takes one reference code and compares it with codes made from slightly changed input. Equal
// input and changed spacing must give the same code; a change in any single argument must give
// another.
TEST(CheckCode, CodesAreTwelvePlainCharactersThatDependOnEveryPart)
{
    const QString letters = CheckCode::alphabet();
    // The set drops duplicates, so a size of 32 proves that 32 different characters are in use.
    EXPECT_EQ(QSet<QChar>(letters.cbegin(), letters.cend()).size(), 32);
    for (const QChar c : u"0O1Il"_s)
        EXPECT_FALSE(letters.contains(c)) << int(c.unicode());

    const QByteArray secret(32, '\x5a');
    const QString code = CheckCode::code(secret, u"11010120260309001"_s, 2, 1, kPage);
    ASSERT_EQ(code.size(), 12);
    for (const QChar c : code)
        EXPECT_TRUE(letters.contains(c));
    EXPECT_EQ(CheckCode::code(secret, u"11010120260309001"_s, 2, 1, kPage), code);
    // The spacing a text extraction gives changes nothing; any other change does.
    QString spaced = kPage;
    // Each line break becomes three spaces, so both the kind and the amount of white space differ
    // from kPage.
    spaced.replace(u"\n"_s, u"   "_s);
    EXPECT_EQ(CheckCode::code(secret, u"11010120260309001"_s, 2, 1, spaced), code);
    // Each entry changes exactly one argument against the reference: the number, either of the two
    // integers, a name in the text, or the secret. A part left out of the calculation would show
    // up as an equal code.
    const QString others[] = {
        CheckCode::code(secret, u"11010120260309002"_s, 2, 1, kPage),
        CheckCode::code(secret, u"11010120260309001"_s, 3, 1, kPage),
        CheckCode::code(secret, u"11010120260309001"_s, 2, 2, kPage),
        CheckCode::code(secret, u"11010120260309001"_s, 2, 1, QString(kPage).replace(u"张三。"_s, u"李四。"_s)),
        CheckCode::code(QByteArray(32, '\x5b'), u"11010120260309001"_s, 2, 1, kPage),
    };
    for (const QString &other : others) {
        EXPECT_EQ(other.size(), 12);
        EXPECT_NE(other, code);
    }
    // Without a secret there is no code at all, rather than one that anybody could compute.
    EXPECT_TRUE(CheckCode::code({}, u"1"_s, 1, 1, kPage).isEmpty());
}

TEST(CheckCode, TypedCodesAreReadAsPrinted)
{
    EXPECT_EQ(CheckCode::printed(u"ABCD2345WXYZ"_s), u"ABCD-2345-WXYZ"_s);
    struct Case
    {
        QString typed, read;
    };
    // Reading drops hyphens and spaces and raises lower case; what remains must be exactly 12
    // characters of the alphabet. Any other input gives an empty string, not a shortened or
    // corrected code.
    const Case cases[] = {
        {u"ABCD-2345-WXYZ"_s, u"ABCD2345WXYZ"_s}, {u" abcd 2345 wxyz "_s, u"ABCD2345WXYZ"_s},
        {u"ABCD-2345-WXY"_s, QString()},   // too short
        {u"ABCD-2345-WXYZ2"_s, QString()}, // too long
        {u"ABCD-2345-WXY0"_s, QString()},  // no such character
        {u"ABCD-2345-WXYO"_s, QString()},         {u"ABCD-2345-WXY1"_s, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckCode::fromTyped(c.typed), c.read) << c.typed.toStdString();
}

// The first call creates the file and later calls for the same folder must return the same bytes,
// since a new secret would change the code computed for a page.
TEST_F(CheckCodeTest, SecretIsMadeOnceForTheOwnerOnly)
{
    const QString file = CheckCode::secretFile(m_home);
    ASSERT_FALSE(QFile::exists(file));
    QString error;
    const auto secret = CheckCode::installationSecret(m_home, &error);
    ASSERT_TRUE(secret.has_value()) << error.toStdString();
    EXPECT_EQ(secret->size(), 32);
    // Group and other bits are masked out of the file's rights and must come to none; the owner's
    // own bits are not compared.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_EQ(QFile::permissions(file) & others, QFile::Permissions());
    EXPECT_EQ(CheckCode::installationSecret(m_home), secret);

    // Rights found wider are narrowed; the secret stays.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::permissions(file) | QFile::ReadOther | QFile::ReadGroup));
    // This call does the narrowing as well as the reading, so the rights are checked again after
    // it.
    EXPECT_EQ(CheckCode::installationSecret(m_home), secret);
    EXPECT_EQ(QFile::permissions(file) & others, QFile::Permissions());

    // Another installation has a secret of its own.
    const QString other = path(u"other"_s);
    const auto otherSecret = CheckCode::installationSecret(other);
    // Checked first because an empty optional would also differ from the first secret and let the
    // comparison pass.
    ASSERT_TRUE(otherSecret.has_value());
    EXPECT_NE(otherSecret, secret);
}

// A damaged file must give an error and no secret. Silently writing a new one would change the
// key, and codes already printed could no longer be matched.
TEST_F(CheckCodeTest, DamagedSecretIsReportedAndKept)
{
    const QString file = CheckCode::secretFile(m_home);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a secret\n");
    // Closing flushes the text to disk, so the call below reads the damaged content and not an
    // empty file.
    f.close();
    QString error;
    EXPECT_FALSE(CheckCode::installationSecret(m_home, &error).has_value());
    EXPECT_TRUE(error.contains(u"已损坏"_s)) << error.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a secret\n"));
}
