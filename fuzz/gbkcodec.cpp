// Decoding the program's files (GBK, or UTF-8 after a byte-order mark) and
// encoding text back.
#include "fuzzinput.h"

#include "core/gbkcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    const QString text = Gbk::decode(bytes);
    const QByteArray encoded = Gbk::encode(text);
    // Once through the codec, text is written and read back unchanged.
    FuzzInput::expect(Gbk::decode(Gbk::encode(Gbk::decode(encoded))) == Gbk::decode(encoded));
    (void)Gbk::cellCount(text);
    return 0;
}
