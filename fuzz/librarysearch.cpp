// The law search over an entry file of any bytes: the hits it counts in the
// file's bytes must be those found in the text the file decodes to. Input
// parts, separated by a NUL byte: the needle (UTF-8), the entry file.
#include "fuzzinput.h"

#include "library/keyliststore.h"
#include "library/librarysearch.h"

#include <atomic>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [needleBytes, entry] = FuzzInput::split(FuzzInput::bytes(data, size));
    const QString needle = QString::fromUtf8(needleBytes).left(16);
    const QString home = FuzzInput::scratchFolder() + QStringLiteral("/search");
    const QString name = QStringLiteral("条目");
    const QString file = LibraryFiles::entryFile(home, Library::Laws, name);
    FuzzInput::scratchFile(
        QStringLiteral("search/") + LibraryFiles::folderName(Library::Laws) + QStringLiteral("/条目.txt"), entry);

    const QString text = KeyList::readEntryText(file);
    const QList<qsizetype> expected = LibraryLookup::findOccurrences(text, needle);

    // A fresh cache each time: the file is rewritten in place, possibly with
    // the same size and time.
    LibraryLookup::TextCache cache;
    std::atomic_bool cancel{false};
    QList<LibraryLookup::Hit> hits;
    LibraryLookup::search({home, Library::Laws, {name}, needle}, cache, cancel,
                          [&hits](const LibraryLookup::Hit &h) { hits.append(h); });
    FuzzInput::expect(hits.size() == (expected.isEmpty() ? 0 : 1));
    if (!hits.isEmpty()) {
        FuzzInput::expect(hits[0].count == expected.size());
        FuzzInput::expect(hits[0].positions() == expected);
        FuzzInput::expect(hits[0].text() == text);
    }
    return 0;
}
