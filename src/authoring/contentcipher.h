#pragma once

#include <QString>

#include <optional>

// Locking a transcript body with a password.
//
// A body is locked with AES-256-GCM under a key derived from the password by
// PBKDF2-HMAC-SHA256 with a random salt. The stored text (column thnr) is
//
//     v2$<iterations>$<salt base64>$<nonce base64>$<cipher text and tag base64>
//
// over the UTF-8 bytes of the body; the part up to the last '$' is
// authenticated with it. The authentication tag proves the password, so the
// check value beside it (column jmyz) only names the form: kLockCheckGcm.
//
// Bodies locked by older installations hold the password cipher of the body
// (hexadecimal digits only, so never the form above) and, from some
// installations on, a salted hash of the password as check value. They still
// unlock; the next lock stores the form above.

struct LockedContent
{
    QString cipherText; // stored in thnr
    QString checkValue; // stored in jmyz
};

// The check value stored with a body in the authenticated form. Older readers
// know it is no password hash and refuse to unlock rather than show garbage.
inline QString lockCheckGcm()
{
    return QStringLiteral("aes-256-gcm");
}

// Nothing when no random salt or cipher could be had: the body then stays as
// it is.
std::optional<LockedContent> lockContent(const QString &body, const QString &password);

// Whether the stored text is in the authenticated form.
bool isAuthenticatedLock(const QString &cipherText);

// The body, or nothing when the password is wrong (or the stored text was
// changed). For an older body without a check value the deciphered text must
// be a text the cipher gives back exactly and that holds no bytes a typed body
// cannot hold.
std::optional<QString> unlockContent(const QString &cipherText, const QString &checkValue, const QString &password);

// Whether an unlock of this stored text proves the password: always for the
// authenticated form, and for older bodies with a password hash as check value.
// Without one the text check lets some passwords that differ from the right
// one in a single character through, with a few characters of the body
// changed: such an unlocked text may be wrong and must not replace the cipher
// text unasked.
bool unlockIsVerified(const QString &cipherText, const QString &checkValue);

// Shown by the content viewer for a locked transcript.
inline QString lockedViewerLine()
{
    return QStringLiteral("****************内容已加密*******************");
}
