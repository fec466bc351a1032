// Transcript record files handed to qindral-cli (XML, GBK or UTF-8).
#include "fuzzinput.h"

#include "recordreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    (void)decodeGbkOrUtf8(bytes);
    Transcript transcript;
    QString error;
    if (!readRecordXml(bytes, transcript, &error))
        FuzzInput::expect(!error.isEmpty());
    (void)transcript.bodyText();
    return 0;
}
