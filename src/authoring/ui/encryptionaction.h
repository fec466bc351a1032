#pragma once

#include <QString>

#include <optional>

// What the lock command works on: the body as the editor shows it, the lock
// state saved with the transcript, the password prompt and the silent save.
class LockableBody
{
public:
    virtual ~LockableBody() = default;
    // The body's text as shown.
    virtual QString shownText() const = 0;
    // True while the stored body is cipher text.
    virtual bool isLocked() const = 0;
    // The stored cipher text and the check value of its password.
    virtual QString cipherText() const = 0;
    virtual QString lockCheck() const = 0;
    // Asks for a password; nothing when the user gave none.
    virtual std::optional<QString> askPassword(const QString &instruction) = 0;
    // Shows the body locked, saved with the next save.
    virtual void setEncryptedBody(const QString &cipherText, const QString &lockCheck) = 0;
    // Shows the unlocked body. verified false: the password could not be
    // checked, so the stored cipher text stays until the user saves.
    virtual void setPlainBody(const QString &text, bool verified) = 0;
    // Saves the transcript without the success message; false when it was not saved.
    virtual bool saveSilently() = 0;
};

// The editor's "加密"/"解密" command: locks the body with a password (the
// stored text is the body's cipher text, with a check value of the password
// beside it) or unlocks it; each ends in a silent save. A wrong password is
// refused before anything is saved. An unlock that cannot verify the password
// (a body locked without check value) shows the text without saving it.
void lockOrUnlockBody(LockableBody &body);
