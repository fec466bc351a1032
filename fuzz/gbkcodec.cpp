// Decoding the program's files (GBK, or UTF-8 after a byte-order mark) and
// encoding text back.
#include "fuzzinput.h"

#include "core/gbkcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzinput::bytes(data, size);
    const QString text = gbk::decode(bytes);
    const QByteArray encoded = gbk::encode(text);
    // Text that came from the file is written without growing without bound
    // and reads back as the same text once it has been through the codec.
    fuzzinput::expect(gbk::decode(gbk::encode(gbk::decode(encoded))) == gbk::decode(encoded));
    fuzzinput::expect(gbk::cellCount(text) >= 0);
    (void)gbk::hasUtf8Bom(bytes);
    return 0;
}
