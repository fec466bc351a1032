#include "authoring/contentcipher.h"

#include "core/cipher.h"
#include "core/gbkcodec.h"
#include "core/passwordhash.h"

namespace {

// True when the bytes are text a user types into a body: printable ASCII, line
// breaks and tabs, and the double-byte characters of the common national set
// (lead byte A1-F7, trail byte A1-FE). A wrong password turns some bytes of
// the body into others, which nearly always leaves that set.
bool commonText(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            if (b < 0x20 && b != '\r' && b != '\n' && b != '\t')
                return false;
            continue;
        }
        if (b < 0xA1 || b > 0xF7 || i + 1 >= bytes.size())
            return false;
        const auto t = static_cast<unsigned char>(bytes[++i]);
        if (t < 0xA1 || t > 0xFE)
            return false;
    }
    return true;
}

// True when plain is what the cipher text holds: enciphering it again with the
// same start value gives the same digits, and it is common text.
bool decipheredExactly(const QString &cipherText, const QString &password, const QString &plain)
{
    if (plain.isEmpty() || plain.contains(QChar::ReplacementCharacter) || !commonText(gbk::encode(plain)))
        return false;
    bool ok = false;
    const int seed = cipherText.left(2).toInt(&ok, 16);
    if (!ok)
        return false;
    const qsizetype digits = cipherText.size() & ~qsizetype(1);
    return encryptTextWithSeed(plain, password, seed).compare(cipherText.left(digits), Qt::CaseInsensitive) == 0;
}

} // namespace

LockedContent lockContent(const QString &body, const QString &password)
{
    return {encryptText(body, password), hashPassword(password)};
}

bool unlockIsVerified(const QString &checkValue)
{
    const QString check = checkValue.trimmed();
    return !check.isEmpty() && isPasswordHash(check);
}

std::optional<QString> unlockContent(const QString &cipherText, const QString &checkValue, const QString &password)
{
    const QString stored = cipherText.trimmed();
    const QString check = checkValue.trimmed();
    bool ok = false;
    if (!check.isEmpty()) {
        if (!isPasswordHash(check) || !verifyPassword(password, check))
            return std::nullopt;
        const QString plain = decryptText(stored, password, &ok);
        return ok ? std::optional<QString>(plain) : std::nullopt;
    }
    const QString plain = decryptText(stored, password, &ok);
    if (!ok || !decipheredExactly(stored, password, plain))
        return std::nullopt;
    return plain;
}
