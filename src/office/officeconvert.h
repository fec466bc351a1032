#pragma once

#include <QString>

// Conversion of Word 97 (.doc) and WPS (.wps) files to .docx with LibreOffice
// run headless, each run with a private profile folder and a time limit.
namespace OfficeConvert {

struct Options
{
    // The LibreOffice program; empty: "soffice" (or "libreoffice") found on PATH.
    QString program;
    int timeoutMs = 120000;
};

// The LibreOffice program that would be run; empty when none is installed.
QString findProgram(const Options &options = {});

// Converts source to a .docx at target (replacing a file there). The result is
// checked to be a zip archive holding word/document.xml. Answers the error
// text, empty on success.
QString toDocx(const QString &source, const QString &target, const Options &options = {});
// Converts a .docx source to a Word 97 (.doc) file at target, checked to be a
// compound file. Answers the error text, empty on success.
QString toDoc(const QString &source, const QString &target, const Options &options = {});

// The .docx form of a .doc/.wps file, converted once and kept in cacheFolder
// (named after the source's path, size and time of change, so a changed
// source is converted again). A .docx source is answered as it is. Empty with
// error set when the conversion fails.
QString cachedDocx(const QString &source, const QString &cacheFolder, QString *error, const Options &options = {});

} // namespace OfficeConvert
