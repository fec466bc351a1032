#pragma once

#include "printing/pagemodel.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The check codes in the foot of the printed pages of a stored transcript
// (style key footer_jym) and the register of the codes issued (table
// thxx_jym). A page's code covers its transcript number, the version printed,
// its page number and its text as laid out (PageText::pageText(), which leaves
// the code's own box out).
namespace PageCodes {

// One coded page.
struct PageCode
{
    int page = 0; // 1-based page number
    QString code; // 12 characters, without dashes
    QString text; // the page's text that the code covers
};

// What the pages of one printed transcript carry.
struct CodedPages
{
    QString transcriptId; // thxx id
    QString transcriptNo; // AJBH
    int version = 0;
    QList<PageCode> pages; // empty: the pages carry no code
    QString error;         // why pages that are due a code carry none (no installation secret)
};

// Computes the code of every page of model and puts its line in the foot,
// under the foot's furniture (page numbers, foot signature); a version mark
// in that row keeps the left part of it. An empty secret changes nothing.
QList<PageCode> addToPages(Printing::PageModel &model, const QByteArray &secret, const QString &transcriptNo,
                           int version);

// The codes of a print: a transcript with a stored id and a version, printed
// with a style whose footer_jym is "1", gets a code on every page. No pages
// and no error when no code is due; the error says why the installation
// secret could not be had (the pages then carry no code and must not be
// printed as if they had one).
CodedPages stamp(Printing::PageModel &model, bool styleWantsCodes, const QString &programFolder,
                 const QString &transcriptId, const QString &transcriptNo, int version);

// Registers the codes of pages[from-1 .. to-1] as issued by userNo at when,
// one row per code; a code registered before adds no row. One transaction.
// False with the reason when the database fails (then nothing is written).
bool record(const QSqlDatabase &db, const CodedPages &coded, int from, int to, const QString &userNo,
            const QDateTime &when, QString *error = nullptr);

} // namespace PageCodes
