// JSON transcript records: a record that reads is written and read again with
// the same values.
#include "fuzzinput.h"

#include "core/transcriptfields.h"
#include "records/recordfields.h"
#include "records/recordjson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    QString error;
    const std::optional<Transcript> t = RecordJson::read(bytes, &error);
    if (!t) {
        FuzzInput::expect(!error.isEmpty());
        return 0;
    }
    const std::optional<Transcript> back = RecordJson::read(RecordJson::write(*t), &error);
    FuzzInput::expect(back.has_value());
    for (const TranscriptFields::Field &f : TranscriptFields::all())
        if (RecordFields::isExchanged(f))
            FuzzInput::expect(RecordFields::value(f, *t) == RecordFields::value(f, *back));
    return 0;
}
