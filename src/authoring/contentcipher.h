#pragma once

#include <QString>

#include <optional>

// Locking a transcript body with a password. The stored text is the password
// cipher of the body with the password as key; beside it the transcript keeps
// a check value (a salted, slow hash of the password, never the password), so
// that a wrong password is recognised before anything is stored.

struct LockedContent
{
    QString cipherText; // stored in thnr
    QString checkValue; // stored in jmyz
};

LockedContent lockContent(const QString &body, const QString &password);

// The body, or nothing when the password is wrong. Without a check value (a
// body locked by an older installation) the deciphered text must be a text the
// cipher gives back exactly and that holds no bytes a typed body cannot hold.
std::optional<QString> unlockContent(const QString &cipherText, const QString &checkValue, const QString &password);

// Whether an unlock with this check value proves the password. Without one the
// text check lets some passwords that differ from the right one in a single
// character through, with a few characters of the body changed: such an
// unlocked text may be wrong and must not replace the cipher text unasked.
bool unlockIsVerified(const QString &checkValue);

// Shown by the content viewer for a locked transcript.
inline QString lockedViewerLine()
{
    return QStringLiteral("****************内容已加密*******************");
}
