#pragma once

#include "printing/pagetext.h"

#include <QByteArray>
#include <QList>

// The PDF reader, a library of its own that the program loads only when it
// reads a PDF file back (its libraries are many and would slow every start).

namespace PdfReader {

// Why a file could not be read.
enum class Failure : int {
    None = 0,
    NotPdf,     // no PDF, or damaged beyond reading
    Locked,     // encrypted: a password is needed
    NoPages,    // no page to read
    PageFailed, // one page (failedPage) could not be read
};

} // namespace PdfReader

// The glyphs of every page of the PDF bytes, in page order. Failure::None when
// every page was read; otherwise the failure and, for PageFailed, the
// 1-based page in failedPage.
extern "C" int qindralPdfGlyphs(const QByteArray &bytes, QList<QList<PageText::Glyph>> *pages, int *failedPage);
using QindralPdfGlyphs = int (*)(const QByteArray &, QList<QList<PageText::Glyph>> *, int *);
