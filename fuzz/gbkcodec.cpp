// Decoding the program's files (GBK, or UTF-8 after a byte-order mark) and
// encoding text back.
#include "fuzzinput.h"

#include "core/gbkcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzinput::bytes(data, size);
    const QString text = gbk::decode(bytes);
    const QByteArray encoded = gbk::encode(text);
    // Once through the codec, text is written and read back unchanged.
    fuzzinput::expect(gbk::decode(gbk::encode(gbk::decode(encoded))) == gbk::decode(encoded));
    (void)gbk::cellCount(text);
    return 0;
}
