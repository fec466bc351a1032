#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The transcript transfer file (.BL): the length of the plain record as a
// 64-bit little-endian integer, then the record enciphered with AES-128 in ECB
// mode block by block, the last block padded with zero bytes. It is made and
// read in memory only: the plain record never touches the disk.
namespace TransferFile {

// The 16-byte key: the bytes (GBK) of the key text, zero-padded (cut at 16 bytes).
QByteArray keyBytes(const QString &keyText);

QByteArray encipher(const QByteArray &plain, const QByteArray &key, QString *error = nullptr);

// The plain record of a transfer file. Refused, with the reason in Chinese: a
// file shorter than its length field, a length that is negative, larger than
// the data or not matching the number of blocks, data that is not a whole
// number of blocks, and padding that does not decipher to zero bytes (a wrong
// key or damaged data).
std::optional<QByteArray> decipher(const QByteArray &file, const QByteArray &key, QString *error);

// The largest transfer file read: the largest record, enciphered.
constexpr qint64 kMaxFileBytes = qint64(64) * 1024 * 1024 + 8 + 16;

} // namespace TransferFile
