// The connection string kept in the session (the stored form of older
// installations' settings).
#include "fuzzinput.h"

#include "core/jetconnectionstring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzInput::bytes(data, size);
    (void)jetDatabasePath(QString::fromUtf8(input));

    // A path that does not hold the separator of the next field comes back
    // whole, whatever the password.
    const auto [pathBytes, passwordBytes] = FuzzInput::split(input);
    const QString path = QString::fromUtf8(pathBytes);
    const QString built = jetConnectionString(path, QString::fromUtf8(passwordBytes));
    if (!path.contains(QStringLiteral(";Jet OLEDB:")))
        FuzzInput::expect(jetDatabasePath(built) == path);
    return 0;
}
