// PDF files handed to the check of printed pages: read page by page into the
// page text and the check code of each page.
#include "fuzzinput.h"

#include "printing/checkcode.h"
#include "printing/pdftext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<PdfText::PdfPage> pages;
    QString error;
    if (!PdfText::readPagesFromData(FuzzInput::bytes(data, size), &pages, &error)) {
        FuzzInput::expect(!error.isEmpty() && pages.isEmpty());
        return 0;
    }
    FuzzInput::expect(!pages.isEmpty());
    for (qsizetype i = 0; i < pages.size(); ++i) {
        FuzzInput::expect(pages[i].number == i + 1);
        // A code found is one that could have been typed from the page.
        FuzzInput::expect(pages[i].code.isEmpty() || CheckCode::fromTyped(pages[i].code) == pages[i].code);
    }
    return 0;
}
