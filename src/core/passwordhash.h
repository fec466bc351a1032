#pragma once

#include <QString>

// Passwords of the users table are kept as salted, slow hashes in a
// self-describing text form:
//
//     pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>
//
// (PBKDF2-HMAC-SHA256 over the UTF-8 bytes of the password, 16-byte random
// salt, 32-byte hash). Blanks around a password are not part of it: both
// functions trim the password they are given.

// Iterations of new hashes; stored hashes carry their own count.
constexpr int kPasswordHashIterations = 200000;

QString hashPassword(const QString &plain);
QString hashPasswordWith(const QString &plain, int iterations, const QByteArray &salt);

// True when plain is the password of stored. A stored value in the enciphered
// form of older installations (the password cipher with the program key) is
// accepted too; needsRehash is then set, as it is for a hash made with fewer
// iterations than kPasswordHashIterations, and the caller replaces the stored
// value with hashPassword(plain).
bool verifyPassword(const QString &plain, const QString &stored, bool *needsRehash = nullptr);

// True when stored is in the hash form above.
bool isPasswordHash(const QString &stored);

// The password a new administrator account and a reset account get: the
// setting "Security"/"InitialPassword" of the local parameters file, "907318"
// when it is not set.
QString initialPassword(const QString &localParamsFile);
inline QString defaultInitialPassword()
{
    return QStringLiteral("907318");
}
