#pragma once

#include <QString>

// The password cipher: a keyed byte scrambler that turns a text (GBK bytes)
// into uppercase hexadecimal digits, two per byte, after a random seed byte.
// It only hides stored values from casual reading; it is not encryption.
//
// The program key and the key used when a caller passes an empty key are
// settings (see CipherKeys), not literals in the callers.
struct CipherKeys
{
    QString programKey = QStringLiteral("pewtermarsh");
    QString emptyKeyDefault = QStringLiteral("quenta");
};

// The keys in force for this process (loaded with the local settings). An
// empty key given to setCipherKeys means the shipped one.
const CipherKeys &cipherKeys();
void setCipherKeys(const CipherKeys &keys);

QString encryptText(const QString &plain, const QString &key);
// Text that is not hexadecimal gives an empty result and ok=false.
QString decryptText(const QString &hex, const QString &key, bool *ok = nullptr);
// Deterministic form for tests and benchmarks: the seed is given.
QString encryptTextWithSeed(const QString &plain, const QString &key, int seed);
