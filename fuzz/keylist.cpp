// The key lists of the libraries and the dictionary (zdxx.ini) and the entry
// text files of the libraries. Input parts, separated by a NUL byte: the key
// list file, an entry text file.
#include "fuzzinput.h"

#include "library/keyliststore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [list, entry] = FuzzInput::split(FuzzInput::bytes(data, size));
    const QString listFile = FuzzInput::scratchFile(QStringLiteral("keylist/zdxx.ini"), list);
    const QString entryFile = FuzzInput::scratchFile(QStringLiteral("keylist/entry.txt"), entry);

    const QStringList sections = KeyList::sectionNames(listFile);
    for (const QString &section : sections.mid(0, 4))
        (void)KeyList::buildTree(KeyList::readList(listFile, section));
    for (Library lib : {Library::Laws, Library::CaseGuidance, Library::TalkTemplates, Library::DocumentTemplates})
        (void)KeyList::buildTree(KeyList::readList(listFile, LibraryFiles::sectionName(lib)));
    (void)dictionaryValues(IniDocument::load(listFile), sections.value(0));

    bool exists = false;
    const QStringList lines = KeyList::readEntryLines(entryFile, &exists);
    FuzzInput::expect(exists);
    for (const QString &line : lines)
        FuzzInput::expect(!line.contains(u'\n') && !line.contains(u'\r'));
    return 0;
}
