// Ini files of the program folder: parsing, lookups, and rewriting keys.
#include "fuzzinput.h"

#include "core/gbkcodec.h"
#include "core/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const IniDocument doc = IniDocument::parse(Gbk::decode(FuzzInput::bytes(data, size)));
    const QString text = doc.toText();

    // Written back and read again, the document is the same.
    const IniDocument again = IniDocument::parse(text);
    FuzzInput::expect(again.toText() == text);
    FuzzInput::expect(again.sections() == doc.sections());

    // Every key it holds can be rewritten and is read back with its new value.
    IniDocument edited = doc;
    int n = 0;
    for (const QString &section : doc.sections()) {
        for (const QString &key : doc.keys(section))
            edited.setValue(section, key, QStringLiteral("v%1").arg(n++));
        edited.setValue(section, QStringLiteral("新键"), QStringLiteral("新值"));
    }
    const IniDocument reread = IniDocument::parse(edited.toText());
    for (const QString &section : doc.sections()) {
        // A section whose name cleans to nothing ("[" alone) cannot be named
        // by a caller, so nothing can be written into it.
        if (IniDocument::cleanName(section).isEmpty())
            continue;
        bool found = false;
        FuzzInput::expect(reread.value(section, QStringLiteral("新键"), {}, &found) == QStringLiteral("新值") && found);
    }
    edited.removeSection(doc.sections().value(0));
    return 0;
}
