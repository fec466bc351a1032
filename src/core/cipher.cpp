#include "core/cipher.h"

#include "core/gbkcodec.h"

#include <QRandomGenerator>

namespace {

CipherKeys g_keys;

QByteArray keyBytes(const QString &key)
{
    QByteArray bytes = Gbk::encode(key.isEmpty() ? g_keys.emptyKeyDefault : key);
    // The scrambler cycles through the key's bytes: it needs at least one.
    if (bytes.isEmpty())
        bytes = Gbk::encode(CipherKeys().emptyKeyDefault);
    return bytes;
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

const char kHex[] = "0123456789ABCDEF";

} // namespace

const CipherKeys &cipherKeys()
{
    return g_keys;
}

void setCipherKeys(const CipherKeys &keys)
{
    // An empty key means the shipped one.
    const CipherKeys shipped;
    g_keys.programKey = keys.programKey.isEmpty() ? shipped.programKey : keys.programKey;
    g_keys.emptyKeyDefault = keys.emptyKeyDefault.isEmpty() ? shipped.emptyKeyDefault : keys.emptyKeyDefault;
}

QString encryptTextWithSeed(const QString &plain, const QString &key, int seed)
{
    if (plain.isEmpty())
        return {};
    const QByteArray kb = keyBytes(key);
    const QByteArray bytes = Gbk::encode(plain);
    QByteArray out;
    out.resize(2 + 2 * bytes.size());
    int a = seed & 0xFF;
    out[0] = kHex[a >> 4];
    out[1] = kHex[a & 0xF];
    qsizetype k = 0;
    char *p = out.data() + 2;
    for (char ch : bytes) {
        const int b = static_cast<unsigned char>(ch);
        a = (a + b) % 255;
        a ^= static_cast<unsigned char>(kb[k]);
        k = (k + 1) % kb.size();
        *p++ = kHex[a >> 4];
        *p++ = kHex[a & 0xF];
    }
    return QString::fromLatin1(out);
}

QString encryptText(const QString &plain, const QString &key)
{
    return encryptTextWithSeed(plain, key, static_cast<int>(QRandomGenerator::global()->bounded(256)));
}

QString decryptText(const QString &hex, const QString &key, bool *ok)
{
    if (ok)
        *ok = true;
    if (hex.isEmpty())
        return {};
    const qsizetype n = hex.size() & ~qsizetype(1); // a trailing odd digit is ignored
    if (n < 2) {
        if (ok)
            *ok = false;
        return {};
    }
    const char16_t *h = reinterpret_cast<const char16_t *>(hex.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        if (hexValue(h[i]) < 0) {
            if (ok)
                *ok = false;
            return {};
        }
    }
    const QByteArray kb = keyBytes(key);
    QByteArray out;
    out.reserve(n / 2);
    int a = hexValue(h[0]) * 16 + hexValue(h[1]);
    qsizetype k = 0;
    for (qsizetype p = 2; p < n; p += 2) {
        const int c = hexValue(h[p]) * 16 + hexValue(h[p + 1]);
        const int d = c ^ static_cast<unsigned char>(kb[k]);
        k = (k + 1) % kb.size();
        const int b = a < d ? d - a : d - a + 255;
        if (b == 0)
            break; // the text ends at the first zero byte
        out.append(static_cast<char>(b));
        a = c;
    }
    return Gbk::decode(out);
}
