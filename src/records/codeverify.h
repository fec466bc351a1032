#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Looking up the check code of a printed page (table thxx_jym): which
// transcript, version and page it was issued for, whether that version is
// still the current one, and the page's text as printed. A code is known only
// when its register row is there and the installation's secret gives that
// same code for the row: a row made elsewhere or edited counts as unknown.
//
// Used by 校验笔录, by "qindral-cli verify CODE..." and by the check of every
// page of a PDF (one Result per page, rendered with describe()).
namespace CodeVerify {

struct Result
{
    QString typed; // the code as it was typed or read
    QString code;  // the code without blanks and dashes, upper case; empty: not the form of a code
    QString error; // the database could not be read (nothing else is then known)
    bool known = false;
    // Only the transcript's own user and the administrator learn the
    // particulars and the text below; any other user learns only whether
    // the code is known and its version current.
    bool particularsShown = false;
    QString transcriptId; // thxx id
    QString transcriptNo; // AJBH as coded
    QString title;        // ajmc (of the last kept version once the transcript is deleted)
    int version = 0;
    int page = 0;
    QDateTime issuedAt;
    QString issuedBy;
    int currentVersion = 0; // when the transcript exists
    QString pageText;       // as printed; empty unless particularsShown
    // What every user learns of a known code.
    bool transcriptExists = false;
    bool current = false; // the transcript is there and the version printed is its current one
    // The page is a print of a kept version (marked so in its foot), made
    // after that version was replaced, not a print the transcript changed after.
    bool keptVersionPrint = false;
};

// The codes in a typed or pasted text: separated by line breaks, commas,
// semicolons or blanks; a code may itself hold blanks and dashes
// ("abcd efgh-jkmn"), and the caption "校验码" printed before it is skipped.
// Pieces that make no code are returned as they are (lookUp reports them).
QStringList splitTyped(const QString &text);

// Looks one code up for the user userNo with the installation's secret.
Result lookUp(const QSqlDatabase &db, const QByteArray &secret, const QString &typed, const QString &userNo);

// The result in Chinese, as 校验笔录 and the command line show it: first line
// the code and its verdict, then (as far as the user may see) the transcript,
// version and page, who printed it when, and the page's text.
QString describe(const Result &result);
// The verdict alone (the first line of describe without the code).
QString verdict(const Result &result);
// The verdict in a few words, for a list of results ("有效，旧版本（现为第3版）").
QString brief(const Result &result);

} // namespace CodeVerify
