// The tables of the font files read for embedding fonts in PDF files: the
// table directory, then each table the directory lists (or the whole input
// when it lists none).
#include "fuzzinput.h"

#include "printing/fonttables.h"

using namespace Printing::FontTables;

namespace {

QByteArrayView table(QByteArrayView file, const char *tag)
{
    const auto at = tableLocation(file, QByteArrayView(tag));
    if (!at || at->first > quint32(file.size()) || at->second > quint32(file.size()) - at->first)
        return file;
    return file.sliced(at->first, at->second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray file = FuzzInput::bytes(data, size);
    const QByteArrayView view(file);
    (void)cffGlyphCids(table(view, "CFF "));
    (void)readHead(table(view, "head"));
    (void)boldWithLighterWeight(table(view, "OS/2"));
    (void)postScriptName(table(view, "name"));
    (void)setWeightClass(file, 700);
    return 0;
}
