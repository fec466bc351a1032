// XML transcript records (the plain text of a transfer file), validated
// against the shipped schema and read; a record that reads is written and
// read again with the same values.
#include "fuzzinput.h"

#include "core/transcriptfields.h"
#include "records/recordfields.h"
#include "records/recordxml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    QString error;
    const std::optional<Transcript> t = RecordXml::read(bytes, {QStringLiteral(QINDRAL_RECORD_XSD)}, &error);
    if (!t) {
        FuzzInput::expect(!error.isEmpty());
        return 0;
    }
    const QByteArray again = RecordXml::write(*t, &error);
    if (again.isEmpty())
        return 0; // a value that the record format cannot hold is refused on export
    const std::optional<Transcript> back = RecordXml::read(again, {QStringLiteral(QINDRAL_RECORD_XSD)}, &error);
    FuzzInput::expect(back.has_value());
    for (const TranscriptFields::Field &f : TranscriptFields::all())
        if (RecordFields::isExchanged(f))
            FuzzInput::expect(RecordFields::value(f, *t) == RecordFields::value(f, *back));
    return 0;
}
