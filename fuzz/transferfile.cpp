// Transfer files (.BL) handed to the import: deciphered in memory, then read
// as a record without the schema.
#include "fuzzinput.h"

#include "records/recordxml.h"
#include "records/transferfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray key = TransferFile::keyBytes(QStringLiteral("tivbor"));
    const QByteArray file = FuzzInput::bytes(data, size);
    QString error;
    const std::optional<QByteArray> plain = TransferFile::decipher(file, key, &error);
    if (!plain) {
        FuzzInput::expect(!error.isEmpty());
        return 0;
    }
    // What deciphers enciphers back to the same file.
    FuzzInput::expect(TransferFile::encipher(*plain, key) == file);
    if (!RecordXml::read(*plain, {}, &error))
        FuzzInput::expect(!error.isEmpty());
    return 0;
}
