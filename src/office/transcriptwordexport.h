#pragma once

#include "office/docxdocument.h"

#include "core/session.h"
#include "core/transcript.h"
#include "printing/printstyle.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Filling a Word template with a transcript: the template chosen by the
// transcript's kind and print style, the placeholders replaced in their
// binding order, the body written below the template's second paragraph.
namespace TranscriptWordExport {

// What the export reads besides the transcript.
struct Settings
{
    QString programFolder;
    UnitInfo unit;    // name, short name, longDatetime, talkPrefix
    PrintStyle style; // the print style in force for the transcript's kind
    QDate today;
};

// The template's name without extension in the template folder:
// kind + "_x"/"_s"/"_w" by the body line style + "_2z" with a second unit name.
QString templateBaseName(const QString &kind, const PrintStyle &style);
// The template file: the .docx when there is one, else the .doc; empty when neither exists.
QString findTemplate(const QString &programFolder, const QString &kind, const PrintStyle &style);

// The placeholders with their values, in the order they are replaced. A
// placeholder left as typed in the template is not listed.
QList<std::pair<QString, QString>> placeholderValues(const Transcript &t, const Settings &settings);

// Every placeholder the export replaces, in the order they are replaced.
QStringList placeholderNames();

// The body as the pieces written into the document: the first piece ends the
// document's last paragraph, each further one is a new paragraph.
QStringList bodyPieces(const QStringList &lines, const QString &talkPrefix, bool labelFirstLine);
DocxDocument::Indent bodyIndent(const PrintStyle &style);

// The label ("问：", "问:", "答:", "答：") a body line begins with, or empty.
QString lineLabel(const QString &line);

// The lines that end the document as they end the printed transcript: the
// confirmation sentence of the style (unless the signature lines begin with a
// sentence of their own) and the signature lines of the style's signature
// file, with "谈话" read as "调查" for a kind of 调查. Without a signature
// file, the foot signature of the style stands in for them.
QStringList signatureBlock(const PrintStyle &style, const QStringList &signatureFileLines, const QString &kind);

// The message of a missing template.
QString templateMissingMessage();

// Writes the filled document to outPath: the placeholders, the body with the
// label of every question and answer (also the first one when the template's
// last paragraph does not already end with it), the signature block, and a
// page-number footer when the template has no footer. Answers an error text,
// empty on success.
QString exportTranscript(const Transcript &t, const Settings &settings, const QString &outPath);

} // namespace TranscriptWordExport
