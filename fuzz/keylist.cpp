// The key lists of the libraries and the dictionary (zdxx.ini) and the entry
// text files of the libraries. Input parts, separated by a NUL byte: the key
// list file, an entry text file.
#include "fuzzinput.h"

#include "library/keyliststore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [list, entry] = fuzzinput::split(fuzzinput::bytes(data, size));
    const QString listFile = fuzzinput::scratchFile(QStringLiteral("keylist/zdxx.ini"), list);
    const QString entryFile = fuzzinput::scratchFile(QStringLiteral("keylist/entry.txt"), entry);

    const QStringList sections = keylist::sectionNames(listFile);
    for (const QString &section : sections.mid(0, 4))
        (void)keylist::buildTree(keylist::readList(listFile, section));
    for (Library lib : {Library::Laws, Library::CaseGuidance, Library::TalkTemplates, Library::DocumentTemplates})
        (void)keylist::buildTree(keylist::readList(listFile, library::sectionName(lib)));
    (void)dictionaryValues(IniDocument::load(listFile), sections.value(0));

    bool exists = false;
    const QStringList lines = keylist::readEntryLines(entryFile, &exists);
    fuzzinput::expect(exists);
    for (const QString &line : lines)
        fuzzinput::expect(!line.contains(u'\n') && !line.contains(u'\r'));
    return 0;
}
