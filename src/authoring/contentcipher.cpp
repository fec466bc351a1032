#include "authoring/contentcipher.h"

#include "core/cipher.h"
#include "core/gbkcodec.h"
#include "core/passwordhash.h"

namespace {

// True when plain is what the cipher text holds: enciphering it again with the
// same start value gives the same digits, and it is clean text.
bool decipheredExactly(const QString &cipherText, const QString &password, const QString &plain)
{
    if (plain.isEmpty())
        return false;
    for (QChar c : plain) {
        if (c == QChar::ReplacementCharacter || (c.unicode() < 0x20 && c != u'\r' && c != u'\n' && c != u'\t'))
            return false;
    }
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

std::optional<QString> unlockContent(const QString &cipherText, const QString &checkValue, const QString &password)
{
    const QString stored = cipherText.trimmed();
    if (!checkValue.trimmed().isEmpty()) {
        if (!isPasswordHash(checkValue.trimmed()) || !verifyPassword(password, checkValue.trimmed()))
            return std::nullopt;
    }
    bool ok = false;
    const QString plain = decryptText(stored, password, &ok);
    if (!ok || !decipheredExactly(stored, password, plain))
        return std::nullopt;
    return plain;
}
