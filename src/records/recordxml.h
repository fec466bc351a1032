#pragma once

#include "core/transcript.h"
#include "core/transcriptfields.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The XML transcript record: declaration with encoding GB2312, root element
// Record, one child element per exchanged field in the order of the field
// table, each holding its value as text. The plain text of a .BL transfer file
// is this record too.
namespace RecordXml {

// The record document of a transcript. A character that GB2312 lacks is
// written as a character reference; a CR of the body as "&#13;", so that the
// line breaks come back as they were.
QByteArray write(const Transcript &transcript, QString *error = nullptr);

// The largest record read: far above any real transcript (a body of several
// megabytes), far below what would exhaust the workstation's memory. Up to it
// a body longer than libxml2's usual limit of a text node is read whole.
constexpr qsizetype kMaxRecordBytes = qsizetype(64) * 1024 * 1024;

// The reason a file of that many bytes is too large to read, or empty when it is not.
QString tooLargeReason(qint64 bytes);

struct ReadOptions
{
    // The schema the record must satisfy (sys/record.xsd of the program
    // folder); empty: the record is not validated.
    QString schemaFile;
};

// Reads a record from memory. Nothing is fetched from the network and no DTD
// is loaded; a document that carries a document type declaration (and so any
// entity declaration) is refused. Each child element of the root that names a
// field sets it, a later one of the same name overriding an earlier one;
// other elements are ignored. A date that is not a real date refuses the
// record. On refusal error holds the reason in Chinese.
std::optional<Transcript> read(const QByteArray &bytes, const ReadOptions &options, QString *error);

} // namespace RecordXml
