// Dates as the user types them.
#include "fuzzinput.h"

#include "core/dateinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzInput::bytes(data, size));
    const QDate date = parseTypedDate(text);
    // A date that is accepted is a real one and reads back the same way.
    if (date.isValid())
        FuzzInput::expect(parseTypedDate(date.toString(QStringLiteral("yyyy-MM-dd"))) == date);
    return 0;
}
