// The print style files of the program folder: sys/dysz.ini, sys/dwsz.ini and
// the particulars list sys/dysz_gdnr.ini (input parts separated by NUL bytes).
#include "fuzzinput.h"

#include "core/messages.h"
#include "printing/printstyle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = FuzzInput::bytes(data, size).split('\0');
    const QString folder = FuzzInput::scratchFolder() + QStringLiteral("/printstyle");
    FuzzInput::scratchFile(QStringLiteral("printstyle/sys/dysz.ini"), parts.value(0));
    FuzzInput::scratchFile(QStringLiteral("printstyle/sys/dwsz.ini"), parts.value(1));
    FuzzInput::scratchFile(QStringLiteral("printstyle/sys/dysz_gdnr.ini"), parts.value(2));

    PrintStyle style;
    FuzzInput::expect(loadPrintStyle(folder, QStringLiteral("谈话笔录"), style, false));
    (void)invalidNumericValues(style);
    for (const PrintStyleKey &k : printStyleKeys()) {
        if (k.type == StyleValueType::SizeName)
            (void)sizeNamePoints(style.*k.field);
        if (k.type == StyleValueType::Integer || k.type == StyleValueType::Decimal)
            (void)styleNumber(style.*k.field, 0);
    }
    for (const QString &value : readParticulars(folder, style.suffix)) {
        const ParticularsItem item = parseParticularsItem(value);
        (void)item.fieldNames();
        (void)relabel(item.label, style.kind);
        // Saved with its own flag, an item is written as it was read; with the
        // other flag it reads back with that flag and its alignment, label,
        // field and width, and saving it again writes the same.
        FuzzInput::expect(rebuildParticularsItem(item, item.shown) == item.raw);
        const QString saved = rebuildParticularsItem(item, !item.shown);
        const ParticularsItem again = parseParticularsItem(saved);
        FuzzInput::expect(again.shown == !item.shown && again.alignment == item.alignment &&
                          again.label == item.label && again.field == item.field && again.widthText == item.widthText);
        FuzzInput::expect(rebuildParticularsItem(again, again.shown) == saved);
    }
    return 0;
}
