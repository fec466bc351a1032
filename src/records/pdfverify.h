#pragma once

#include "printing/pdftext.h"
#include "records/codeverify.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// The check of a printed transcript's PDF, page by page: the check code in
// the page's foot is looked up in the register of issued codes, and the
// page's text as read back from the PDF is compared with the text the code
// was issued for.
namespace PdfVerify {

enum class Verdict {
    NoCode,       // the page carries no check code
    Unknown,      // no code of this installation
    LookupFailed, // the register could not be read
    NotShown,     // the code is known, but its transcript is not the user's
    Altered,      // the page's text is not the text the code was issued for
    Deleted,      // the text is as issued, the transcript has been deleted since
    Older,        // the text is as issued, of a version that is no longer the current one
    Current,      // the text is as issued, of the current version
};

// What the register says of one code (as far as the user may learn it).
using Lookup = CodeVerify::Result;
using LookUp = std::function<Lookup(const QString &code)>;

struct PageResult
{
    int pdfPage = 0;     // 1-based page of the PDF file
    QString code;        // as printed on the page, without dashes
    bool noText = false; // the page has no text to read at all (a scanned page)
    Verdict verdict = Verdict::NoCode;
    Lookup lookup;
    // Altered: where the printed text first differs from the text issued,
    // as the row of the page (1-based) and a little of both texts there.
    int row = 0;
    QString printedContext;
    QString issuedContext;
};

// The register of the codes issued (of the database, with the installation's
// secret), as the user userNo may learn of it.
LookUp registerLookUp(const QSqlDatabase &db, const QByteArray &secret, const QString &userNo);

// The result of every page, in PDF order.
QList<PageResult> checkPages(const QList<PdfText::PdfPage> &pages, const LookUp &lookUp);

struct FileResult
{
    QString error; // the file could not be read (no page was checked)
    QList<PageResult> pages;
    // Every page is its current version's page as issued.
    bool allCurrent() const;
};
FileResult checkFile(const QString &fileName, const LookUp &lookUp);

// The verdict of a page in Chinese, one sentence ("与笔录……相符，是当前版本。").
QString verdict(const PageResult &page);
// The verdict in a few words, for a list of pages ("相符，旧版本（现为第3版）").
QString brief(const PageResult &page);
// The same after the page's number ("第2页：……").
QString describe(const PageResult &page);
// Every page's line, or the reason the file could not be read.
QString describe(const FileResult &file);

// Where two page texts first differ once blanks and line breaks are left out
// (as the check code covers them): -1 when they do not. The index counts the
// characters of printed without its blanks.
qsizetype firstDifference(const QString &printed, const QString &issued);

} // namespace PdfVerify
