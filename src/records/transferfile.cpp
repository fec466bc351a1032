#include "records/transferfile.h"

#include "core/gbkcodec.h"

#include <QtEndian>

#include <openssl/evp.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace TransferFile {

namespace {

constexpr qsizetype kBlock = 16;
constexpr qsizetype kHeader = 8;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

struct CtxFree
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};

// Runs AES-128-ECB without padding over whole blocks.
bool run(bool encrypt, const QByteArray &in, const QByteArray &key, QByteArray &out)
{
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || key.size() != kBlock)
        return false;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        return false;
    out.resize(in.size());
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    const auto *i = reinterpret_cast<const unsigned char *>(in.constData());
    // EVP takes an int length: large inputs go in pieces of whole blocks.
    constexpr qsizetype kPiece = qsizetype(1) << 30;
    qsizetype done = 0;
    while (done < in.size()) {
        const int n = int(std::min(kPiece, in.size() - done));
        int written = 0;
        if (EVP_CipherUpdate(ctx.get(), o + done, &written, i + done, n) != 1 || written != n)
            return false;
        done += n;
    }
    int tail = 0;
    return EVP_CipherFinal_ex(ctx.get(), o + done, &tail) == 1 && tail == 0;
}

} // namespace

QByteArray keyBytes(const QString &keyText)
{
    QByteArray key = Gbk::encode(keyText).left(kBlock);
    key.append(kBlock - key.size(), '\0');
    return key;
}

QByteArray encipher(const QByteArray &plain, const QByteArray &key, QString *error)
{
    QByteArray padded = plain;
    if (const qsizetype rest = padded.size() % kBlock)
        padded.append(kBlock - rest, '\0');
    QByteArray body;
    if (!run(true, padded, key, body)) {
        setError(error, u"加密失败"_s);
        return {};
    }
    QByteArray file(kHeader, '\0');
    qToLittleEndian<qint64>(plain.size(), file.data());
    return file + body;
}

std::optional<QByteArray> decipher(const QByteArray &file, const QByteArray &key, QString *error)
{
    if (file.isEmpty()) {
        setError(error, u"笔录文件是空的（0字节）"_s);
        return std::nullopt;
    }
    if (file.size() < kHeader) {
        setError(error, u"笔录文件不完整：不足8字节的长度字段"_s);
        return std::nullopt;
    }
    const qint64 length = qFromLittleEndian<qint64>(file.constData());
    const qsizetype data = file.size() - kHeader;
    if (data % kBlock != 0) {
        setError(error, u"笔录文件不完整：加密数据不是16字节的整数倍"_s);
        return std::nullopt;
    }
    if (length < 0 || length > data) {
        setError(error, u"笔录文件已损坏：记录长度（%1字节）大于文件中的数据（%2字节）"_s.arg(length).arg(data));
        return std::nullopt;
    }
    if ((length + kBlock - 1) / kBlock != data / kBlock) {
        setError(error,
                 u"笔录文件已损坏：记录长度（%1字节）与加密数据块数（%2块）不符"_s.arg(length).arg(data / kBlock));
        return std::nullopt;
    }
    QByteArray plain;
    if (!run(false, file.mid(kHeader), key, plain)) {
        setError(error, u"解密失败"_s);
        return std::nullopt;
    }
    for (qsizetype i = qsizetype(length); i < plain.size(); ++i) {
        if (plain.at(i) != '\0') {
            setError(error, u"笔录文件无法解密：密钥不符或文件已损坏"_s);
            return std::nullopt;
        }
    }
    plain.truncate(qsizetype(length));
    return plain;
}

} // namespace TransferFile
