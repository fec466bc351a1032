/*
 * Derives a short code from a page's identity and text with a keyed hash, and converts it to and
 * from its printed form. The key comes from installationSecret, which reads the secret file or
 * makes it on first use; code then joins the page's fields, hashes them and spells the leading
 * bits in the letters of alphabet. printed and fromTyped undo each other for a full code, so a
 * typed code can be compared with a computed one.
 */
#include "printing/checkcode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

using namespace Qt::StringLiterals;

namespace CheckCode {

namespace {

constexpr int kSecretBytes = 32;
// Twelve characters of five bits use 60 bits, which fit in the first eight bytes of the hash.
constexpr int kCodeLength = 12;
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

std::optional<QByteArray> readSecret(const QString &file, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(error, u"无法读取校验码密钥文件"_s + file + u"："_s + f.errorString());
        return std::nullopt;
    }
    const QByteArray secret = QByteArray::fromHex(f.readAll().trimmed());
    // The file holds the secret as 64 hex digits; a cut or emptied file shows here by its length.
    if (secret.size() != kSecretBytes) {
        fail(error, u"校验码密钥文件"_s + file + u"已损坏。"_s);
        return std::nullopt;
    }
    // Qt reports the current user's rights beside the owner's, so both are accepted; any group or
    // other right resets the file to owner only.
    if ((f.permissions() & ~(kOwnerOnly | QFile::ReadUser | QFile::WriteUser)) != 0)
        f.setPermissions(kOwnerOnly);
    return secret;
}

// Made with no reader but its owner before the secret is written into it; a
// file that another process made meanwhile is read instead.
std::optional<QByteArray> makeSecret(const QString &file, QString *error)
{
    QByteArray secret(kSecretBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(secret.data()), kSecretBytes) != 1) {
        fail(error, u"无法生成校验码密钥。"_s);
        return std::nullopt;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return f.exists() ? readSecret(file, error) : (fail(error, u"无法建立校验码密钥文件"_s + file), std::nullopt);
    const QByteArray text = secret.toHex() + '\n';
    // Writes are buffered, so a full disk may show only at flush. The incomplete file is removed,
    // since a later call would find it and report it as damaged instead of making a new one.
    if (!f.setPermissions(kOwnerOnly) || f.write(text) != text.size() || !f.flush()) {
        f.close();
        f.remove();
        fail(error, u"无法写入校验码密钥文件"_s + file);
        return std::nullopt;
    }
    return secret;
}

} // namespace

QString alphabet()
{
    // A character's position is its value, '2' being 0 and 'Z' 31. Reordering the string would
    // change every code already printed.
    return u"23456789ABCDEFGHJKLMNPQRSTUVWXYZ"_s;
}

QString secretFile(const QString &programFolder)
{
    return QDir(programFolder).filePath(u"sys/jym.key"_s);
}

std::optional<QByteArray> installationSecret(const QString &programFolder, QString *error)
{
    const QString file = secretFile(programFolder);
    return QFileInfo::exists(file) ? readSecret(file, error) : makeSecret(file, error);
}

QString coveredText(const QString &pageText)
{
    QString out;
    out.reserve(pageText.size());
    for (const QChar c : pageText) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

QString code(const QByteArray &secret, const QString &transcriptNo, int version, int page, const QString &pageText)
{
    if (secret.isEmpty())
        return {};
    // Fields separated by a character that none of them holds.
    const QByteArray message = (transcriptNo.trimmed() + u'\x1f' + QString::number(version) + u'\x1f' +
                                QString::number(page) + u'\x1f' + coveredText(pageText))
                                   .toUtf8();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), secret.constData(), int(secret.size()),
              reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()), mac, &length) ||
        length < 8)
        return {};
    // The first 60 bits, five at a time.
    quint64 bits = 0;
    // The first byte ends up in the highest bits, so the code reads the hash from its start.
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | mac[i];
    const QString letters = alphabet();
    QString out;
    // The shift runs from 59 down to 4, leaving the lowest four bits unused. A hash starting with
    // byte 0x08 has 00001 as its top five bits, value 1, and so begins with '3'.
    for (int i = 0; i < kCodeLength; ++i)
        out += letters[int((bits >> (64 - 5 * (i + 1))) & 0x1f)];
    return out;
}

QString printed(const QString &code)
{
    return code.size() == kCodeLength ? code.mid(0, 4) + u'-' + code.mid(4, 4) + u'-' + code.mid(8, 4) : code;
}

QString fromTyped(const QString &typed)
{
    QString out;
    for (const QChar c : typed) {
        if (c.isSpace() || c == u'-')
            continue;
        out += c.toUpper();
    }
    if (out.size() != kCodeLength)
        return {};
    // Characters outside the alphabet, such as 0 or O, reject the whole entry; they are not mapped
    // to a likely neighbour.
    for (const QChar c : out) {
        if (!alphabet().contains(c))
            return {};
    }
    return out;
}

} // namespace CheckCode
