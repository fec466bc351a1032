#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The text of every page of a PDF file in the page-text rule (pagetext.h), so
// that the pages of a printed transcript can be checked against the pages as
// they were composed.
namespace PdfText {

struct PdfPage
{
    int number = 0; // 1-based
    QString text;   // the page's text without the check-code caption
    QString code;   // the code of that caption; empty: the page has none
};

// The pages of the PDF file (or of its bytes). False with the reason in
// Chinese when the file cannot be read, is no PDF, is damaged or is locked
// with a password.
bool readPages(const QString &fileName, QList<PdfPage> *pages, QString *error = nullptr);
bool readPagesFromData(const QByteArray &bytes, QList<PdfPage> *pages, QString *error = nullptr);

} // namespace PdfText
