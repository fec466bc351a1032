// Stored values in the password cipher (settings, user passwords) and locked
// transcript bodies as the database holds them. Input parts, separated by a
// NUL byte: the stored text, the key or password.
#include "fuzzinput.h"

#include "authoring/contentcipher.h"
#include "core/cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [stored, key] = FuzzInput::split(FuzzInput::bytes(data, size));
    const QString text = QString::fromUtf8(stored);
    const QString password = QString::fromUtf8(key);
    bool ok = false;
    const QString plain = decryptText(text, password, &ok);
    if (!ok)
        FuzzInput::expect(plain.isEmpty());
    // Without a check value only the text check runs (no slow password hash).
    (void)unlockContent(text, QString(), password);
    return 0;
}
