#include "authoring/contentcipher.h"

#include "core/cipher.h"
#include "core/passwordhash.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ContentCipher, LockAndUnlockRestoresTheBodyExactly)
{
    const QString body =
        QStringLiteral("  问：你叫什么名字？\r\n  答：我叫张三，'%_\"。\r\n\r\n  问：还有吗？\r\n  答：没有。");
    const auto a = lockContent(body, QStringLiteral("ab12cd"));
    const auto b = lockContent(body, QStringLiteral("ab12cd"));
    ASSERT_TRUE(a && b);
    // A fresh salt and nonce each time: the same body never gives the same text.
    EXPECT_NE(a->cipherText, b->cipherText);
    EXPECT_TRUE(a->cipherText.startsWith(QStringLiteral("v2$")));
    EXPECT_TRUE(isAuthenticatedLock(a->cipherText));
    EXPECT_EQ(a->checkValue, lockCheckGcm());
    // Older readers find no password hash and no hexadecimal cipher text in it:
    // they refuse to unlock rather than show a garbled body.
    EXPECT_FALSE(isPasswordHash(a->checkValue));
    bool hex = true;
    EXPECT_TRUE(decryptText(a->cipherText, QStringLiteral("ab12cd"), &hex).isEmpty());
    EXPECT_FALSE(hex);
    EXPECT_FALSE(a->cipherText.contains(QStringLiteral("ab12cd")));
    EXPECT_TRUE(unlockIsVerified(a->cipherText, QString()));
    EXPECT_EQ(unlockContent(a->cipherText, a->checkValue, QStringLiteral("ab12cd")), body);
    EXPECT_EQ(unlockContent(b->cipherText, b->checkValue, QStringLiteral("ab12cd")), body);
    EXPECT_EQ(unlockContent(a->cipherText, a->checkValue, QStringLiteral("ab12ce")), std::nullopt);
    // The tag is the check: the check value column plays no part.
    EXPECT_EQ(unlockContent(a->cipherText, QString(), QStringLiteral("ab12cd")), body);
    EXPECT_EQ(unlockContent(a->cipherText, QStringLiteral("pbkdf2-sha256$1$00$00"), QStringLiteral("ab12cd")), body);
}

// The old cipher gave the key away to anyone who knew a few bytes of the body
// (bodies start alike, "问：我们是"): each digit pair was a body byte mixed
// with a key byte. Under the stream of AES-GCM each lock draws a fresh salt
// and nonce, so two locks of the same body share no more cipher bytes than
// chance gives, and knowing the body tells nothing about the next lock.
TEST(ContentCipher, EachLockUsesAFreshKeyStream)
{
    const QString body = QStringLiteral("问：我们是纪委的工作人员，今天依法向你了解情况。");
    const auto a = lockContent(body, QStringLiteral("ab12cd"));
    const auto b = lockContent(body, QStringLiteral("ab12cd"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->cipherText.section(u'$', 2, 2), b->cipherText.section(u'$', 2, 2)); // salt
    EXPECT_NE(a->cipherText.section(u'$', 3, 3), b->cipherText.section(u'$', 3, 3)); // nonce
    const QByteArray da = QByteArray::fromBase64(a->cipherText.section(u'$', 4).toLatin1());
    const QByteArray db = QByteArray::fromBase64(b->cipherText.section(u'$', 4).toLatin1());
    ASSERT_EQ(da.size(), body.toUtf8().size() + 16);
    ASSERT_EQ(da.size(), db.size());
    int same = 0;
    for (qsizetype i = 0; i < da.size(); ++i)
        same += da[i] == db[i];
    EXPECT_LT(same, 8); // about one byte in 256 by chance
}

// A changed character anywhere in the stored text (salt, count, nonce, cipher
// text or tag) and every wrong password are refused, never read as some text.
TEST(ContentCipher, ChangedTextAndWrongPasswordsAreAlwaysRefused)
{
    const QString body = QStringLiteral("问：你的电话？\r\n答：13912345678");
    const auto c = lockContent(body, QStringLiteral("ab12cd"));
    ASSERT_TRUE(c);
    const QString text = c->cipherText;
    for (qsizetype at : {qsizetype(3), text.indexOf(u'$', 3) + 3, text.size() / 2, text.size() - 3}) {
        QString changed = text;
        changed[at] = changed[at] == u'A' ? u'B' : u'A';
        EXPECT_EQ(unlockContent(changed, c->checkValue, QStringLiteral("ab12cd")), std::nullopt) << at;
    }
    const QStringList bad = {QStringLiteral("v2$"), QStringLiteral("v2$200000$$$"), text.left(text.size() - 8),
                             text + QStringLiteral("$x"), QStringLiteral("v2$99999999") + text.mid(9)};
    for (const QString &b : bad)
        EXPECT_EQ(unlockContent(b, c->checkValue, QStringLiteral("ab12cd")), std::nullopt) << qPrintable(b);
    // Every password one character off.
    const QString right = QStringLiteral("ab12cd");
    int tried = 0;
    for (int pos = 0; pos < right.size(); ++pos)
        for (const QChar ch : QStringLiteral("xz09")) {
            QString wrong = right;
            wrong[pos] = ch;
            if (wrong == right)
                continue;
            ++tried;
            EXPECT_EQ(unlockContent(text, c->checkValue, wrong), std::nullopt) << qPrintable(wrong);
        }
    EXPECT_EQ(tried, 24);
}

// Every character survives a lock: the body is locked as UTF-8.
TEST(ContentCipher, CharactersOutsideTheNationalSetSurviveALock)
{
    const QString body = QStringLiteral("问：姓名？\r\n答：王𠇔，😀，王喆，住龘村。");
    const auto c = lockContent(body, QStringLiteral("pw"));
    ASSERT_TRUE(c);
    EXPECT_EQ(unlockContent(c->cipherText, c->checkValue, QStringLiteral("pw")), body);
}

// Bodies locked by an older installation with a password hash as check value
// still unlock; the right password is proven by the hash.
TEST(ContentCipher, OldBodiesWithCheckValueStillUnlock)
{
    const QString body = QStringLiteral("问：请说明情况。\r\n答：情况属实。");
    const QString cipher = encryptText(body, QStringLiteral("ab12cd"));
    const QString check = hashPasswordWith(QStringLiteral("ab12cd"), 1000, QByteArray(16, 'x'));
    EXPECT_FALSE(isAuthenticatedLock(cipher));
    EXPECT_TRUE(unlockIsVerified(cipher, check));
    EXPECT_FALSE(unlockIsVerified(cipher, QString()));
    EXPECT_EQ(unlockContent(cipher, check, QStringLiteral("ab12cd")), body);
    EXPECT_EQ(unlockContent(cipher, check, QStringLiteral("ab12ce")), std::nullopt);
    EXPECT_EQ(unlockContent(cipher, lockCheckGcm(), QStringLiteral("ab12cd")), std::nullopt);
}

TEST(ContentCipher, WrongPasswordRefusedForVeryShortBodies)
{
    for (const QString &body : {QStringLiteral("a"), QStringLiteral("问"), QStringLiteral("1\r\n")}) {
        const auto c = lockContent(body, QStringLiteral("k"));
        ASSERT_TRUE(c);
        EXPECT_EQ(unlockContent(c->cipherText, c->checkValue, QStringLiteral("k")), body);
        for (const QString &wrong :
             {QStringLiteral("K"), QStringLiteral("kk"), QStringLiteral("x"), QStringLiteral("1")})
            EXPECT_EQ(unlockContent(c->cipherText, c->checkValue, wrong), std::nullopt) << qPrintable(wrong);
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
    const auto c = lockContent(body, QStringLiteral("pw"));
    ASSERT_TRUE(c);
    EXPECT_EQ(unlockContent(c->cipherText, c->checkValue, QStringLiteral("pw")), body);
}

} // namespace
