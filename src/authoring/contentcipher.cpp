#include "authoring/contentcipher.h"

#include "core/cipher.h"
#include "core/gbkcodec.h"
#include "core/passwordhash.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

const QString kFormTag = QStringLiteral("v2");
// Under a tenth of a second here, a few tenths on an old office computer;
// stored with each body, so that it can be raised without touching older
// bodies. A stored count above the bound is refused rather than run for long.
constexpr int kIterations = 200000;
constexpr int kMaxIterations = 2'000'000;
constexpr int kSaltBytes = 16;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
constexpr int kKeyBytes = 32;

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// The key of a password, cleared when it goes out of scope.
class LockKey
{
public:
    LockKey(const QString &password, const QByteArray &salt, int iterations) : m_key(kKeyBytes, '\0')
    {
        QByteArray pass = password.toUtf8();
        m_ok = PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()),
                                 reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                 iterations, EVP_sha256(), kKeyBytes, bytes()) == 1;
        OPENSSL_cleanse(pass.data(), size_t(pass.size()));
    }
    ~LockKey() { OPENSSL_cleanse(m_key.data(), size_t(m_key.size())); }
    LockKey(const LockKey &) = delete;
    LockKey &operator=(const LockKey &) = delete;
    bool ok() const { return m_ok; }
    unsigned char *bytes() { return reinterpret_cast<unsigned char *>(m_key.data()); }

private:
    QByteArray m_key;
    bool m_ok = false;
};

const unsigned char *uc(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

// The authenticated part before the cipher text: everything up to and
// including the last '$'.
QString formHead(int iterations, const QByteArray &salt, const QByteArray &nonce)
{
    return kFormTag + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(nonce.toBase64()) + u'$';
}

std::optional<QString> sealBody(const QString &body, const QString &password)
{
    QByteArray salt(kSaltBytes, '\0');
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1 ||
        RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceBytes) != 1)
        return std::nullopt;
    LockKey key(password, salt, kIterations);
    const CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!key.ok() || !ctx)
        return std::nullopt;
    const QString head = formHead(kIterations, salt, nonce);
    const QByteArray aad = head.toLatin1();
    QByteArray plain = body.toUtf8();
    QByteArray out(plain.size() + kTagBytes, '\0');
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    int n = 0;
    int last = 0;
    const bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
                    EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes(), uc(nonce)) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), nullptr, &n, uc(aad), int(aad.size())) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), o, &n, uc(plain), int(plain.size())) == 1 &&
                    EVP_EncryptFinal_ex(ctx.get(), o + n, &last) == 1 && n + last == plain.size() &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, o + plain.size()) == 1;
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    if (!ok)
        return std::nullopt;
    return head + QString::fromLatin1(out.toBase64());
}

std::optional<QString> openBody(const QString &stored, const QString &password)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 5 || parts[0] != kFormTag)
        return std::nullopt;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    const auto strict = QByteArray::AbortOnBase64DecodingErrors;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), strict);
    const auto nonce = QByteArray::fromBase64Encoding(parts[3].toLatin1(), strict);
    const auto data = QByteArray::fromBase64Encoding(parts[4].toLatin1(), strict);
    if (!ok || iterations < 1 || iterations > kMaxIterations || !salt || salt.decoded.isEmpty() || !nonce ||
        nonce.decoded.size() != kNonceBytes || !data || data.decoded.size() < kTagBytes)
        return std::nullopt;
    const QByteArray aad = stored.left(stored.lastIndexOf(u'$') + 1).toLatin1();
    const QByteArray &sealed = data.decoded;
    const int size = int(sealed.size() - kTagBytes);
    QByteArray tag = sealed.right(kTagBytes);
    LockKey key(password, salt.decoded, iterations);
    const CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!key.ok() || !ctx)
        return std::nullopt;
    QByteArray plain(size + 16, '\0');
    auto *p = reinterpret_cast<unsigned char *>(plain.data());
    int n = 0;
    int last = 0;
    const bool opened = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
                        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes(), uc(nonce.decoded)) == 1 &&
                        EVP_DecryptUpdate(ctx.get(), nullptr, &n, uc(aad), int(aad.size())) == 1 &&
                        EVP_DecryptUpdate(ctx.get(), p, &n, uc(sealed), size) == 1 &&
                        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
                        EVP_DecryptFinal_ex(ctx.get(), p + n, &last) == 1; // the tag: right password, unchanged text
    QString body;
    if (opened)
        body = QString::fromUtf8(plain.constData(), n + last);
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    if (!opened)
        return std::nullopt;
    return body;
}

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
    if (plain.isEmpty() || plain.contains(QChar::ReplacementCharacter) || !commonText(Gbk::encode(plain)))
        return false;
    bool ok = false;
    const int seed = cipherText.left(2).toInt(&ok, 16);
    if (!ok)
        return false;
    const qsizetype digits = cipherText.size() & ~qsizetype(1);
    return encryptTextWithSeed(plain, password, seed).compare(cipherText.left(digits), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<LockedContent> lockContent(const QString &body, const QString &password)
{
    const auto sealed = sealBody(body, password);
    if (!sealed)
        return std::nullopt;
    return LockedContent{*sealed, lockCheckGcm()};
}

bool isAuthenticatedLock(const QString &cipherText)
{
    return cipherText.trimmed().startsWith(kFormTag + u'$');
}

bool unlockIsVerified(const QString &cipherText, const QString &checkValue)
{
    if (isAuthenticatedLock(cipherText))
        return true;
    const QString check = checkValue.trimmed();
    return !check.isEmpty() && isPasswordHash(check);
}

std::optional<QString> unlockContent(const QString &cipherText, const QString &checkValue, const QString &password)
{
    const QString stored = cipherText.trimmed();
    if (isAuthenticatedLock(stored))
        return openBody(stored, password);
    // The password cipher of older installations.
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
