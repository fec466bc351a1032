#include "core/passwordhash.h"

#include "core/cipher.h"
#include "core/utilities.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

using namespace Qt::StringLiterals;

namespace {

const QString kScheme = u"pbkdf2-sha256"_s;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kMaxIterations = 10'000'000;

QByteArray derive(const QString &plain, int iterations, const QByteArray &salt)
{
    const QByteArray pass = plain.trimmed().toUtf8();
    QByteArray out(kHashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(
        pass.constData(), int(pass.size()), reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
        iterations, EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char *>(out.data()));
    return ok == 1 ? out : QByteArray();
}

struct ParsedHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString &stored, ParsedHash *out)
{
    const QStringList parts = stored.trimmed().split(u'$');
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    out->iterations = parts[1].toInt(&ok);
    if (!ok || out->iterations < 1 || out->iterations > kMaxIterations)
        return false;
    out->salt = QByteArray::fromHex(parts[2].toLatin1());
    out->hash = QByteArray::fromHex(parts[3].toLatin1());
    return !out->salt.isEmpty() && out->hash.size() == kHashBytes;
}

} // namespace

QString hashPasswordWith(const QString &plain, int iterations, const QByteArray &salt)
{
    const QByteArray hash = derive(plain, iterations, salt);
    if (hash.isEmpty())
        return {};
    return kScheme + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toHex()) + u'$' +
           QString::fromLatin1(hash.toHex());
}

QString hashPassword(const QString &plain)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        return {};
    return hashPasswordWith(plain, kPasswordHashIterations, salt);
}

bool isPasswordHash(const QString &stored)
{
    ParsedHash p;
    return parse(stored, &p);
}

bool verifyPassword(const QString &plain, const QString &stored, bool *needsRehash)
{
    if (needsRehash)
        *needsRehash = false;
    ParsedHash p;
    if (parse(stored, &p)) {
        const QByteArray hash = derive(plain, p.iterations, p.salt);
        if (hash.size() != p.hash.size() ||
            CRYPTO_memcmp(hash.constData(), p.hash.constData(), size_t(hash.size())) != 0)
            return false;
        if (needsRehash)
            *needsRehash = p.iterations < kPasswordHashIterations;
        return true;
    }
    if (stored.trimmed().startsWith(kScheme))
        return false; // a damaged hash never falls back to the old form
    // The enciphered form of older installations.
    bool ok = false;
    const QString deciphered = decryptText(stored.trimmed(), cipherKeys().programKey, &ok);
    if (!ok || plain.trimmed().isEmpty() || deciphered.trimmed() != plain.trimmed())
        return false;
    if (needsRehash)
        *needsRehash = true;
    return true;
}

QString initialPassword(const QString &localParamsFile)
{
    const QString v = readIni(localParamsFile, u"Security"_s, u"InitialPassword"_s);
    return v.isEmpty() ? defaultInitialPassword() : v;
}
