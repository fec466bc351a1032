#include "authoring/contentcipher.h"

#include "core/cipher.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ContentCipher, LockAndUnlockRestoresTheBodyExactly)
{
    const QString body =
        QStringLiteral("  问：你叫什么名字？\r\n  答：我叫张三，'%_\"。\r\n\r\n  问：还有吗？\r\n  答：没有。");
    const LockedContent a = lockContent(body, QStringLiteral("ab12cd"));
    const LockedContent b = lockContent(body, QStringLiteral("ab12cd"));
    EXPECT_EQ(a.cipherText,
              encryptTextWithSeed(body, QStringLiteral("ab12cd"), a.cipherText.left(2).toInt(nullptr, 16)));
    EXPECT_FALSE(a.checkValue.contains(QStringLiteral("ab12cd")));
    EXPECT_EQ(unlockContent(a.cipherText, a.checkValue, QStringLiteral("ab12cd")), body);
    EXPECT_EQ(unlockContent(b.cipherText, b.checkValue, QStringLiteral("ab12cd")), body);
    EXPECT_EQ(unlockContent(a.cipherText, a.checkValue, QStringLiteral("ab12ce")), std::nullopt);
}

TEST(ContentCipher, WrongPasswordRefusedForVeryShortBodies)
{
    for (const QString &body : {QStringLiteral("a"), QStringLiteral("问"), QStringLiteral("1\r\n")}) {
        const LockedContent c = lockContent(body, QStringLiteral("k"));
        EXPECT_EQ(unlockContent(c.cipherText, c.checkValue, QStringLiteral("k")), body);
        for (const QString &wrong :
             {QStringLiteral("K"), QStringLiteral("kk"), QStringLiteral("x"), QStringLiteral("1")})
            EXPECT_EQ(unlockContent(c.cipherText, c.checkValue, wrong), std::nullopt) << qPrintable(wrong);
    }
}

// Without a check value only the deciphered text can tell a wrong password:
// over every start value of the cipher, an unrelated wrong password is always
// refused (the text must re-encipher exactly and be common Chinese text). A
// password differing from the right one in a single letter can pass for some
// start values, with a few characters changed: only the check value that this
// program stores closes that.
TEST(ContentCipher, BodiesLockedWithoutCheckValueAreJudgedByTheirText)
{
    const QString body = QStringLiteral("问：请说明情况。\r\n答：情况属实。");
    const QStringList wrongPasswords = {QStringLiteral("s"),       QStringLiteral("123456"), QStringLiteral("password"),
                                        QStringLiteral("secret1"), QStringLiteral("abc"),    QStringLiteral("terces")};
    for (int seed = 0; seed < 256; ++seed) {
        const QString cipher = encryptTextWithSeed(body, QStringLiteral("secret"), seed);
        ASSERT_EQ(unlockContent(cipher, QString(), QStringLiteral("secret")), body) << seed;
        for (const QString &wrong : wrongPasswords)
            EXPECT_EQ(unlockContent(cipher, QString(), wrong), std::nullopt) << seed << ' ' << qPrintable(wrong);
    }
    EXPECT_EQ(unlockContent(QStringLiteral("zz"), QString(), QStringLiteral("secret")), std::nullopt);
}

} // namespace

namespace {

TEST(ContentCipher, RareCharactersUnlockWithCheckValue)
{
    const QString body = QStringLiteral("问：姓名？\r\n答：王喆，住龘村。");
    const LockedContent c = lockContent(body, QStringLiteral("pw"));
    EXPECT_EQ(unlockContent(c.cipherText, c.checkValue, QStringLiteral("pw")), body);
}

} // namespace
