#pragma once

#include "core/transcript.h"
#include "core/transcriptfields.h"

#include <QString>

// The values of the exchange records (XML, JSON, .BL): the fields that have a
// record element, each as one text.
namespace RecordFields {

// True for a field that the records carry.
bool isExchanged(const TranscriptFields::Field &field);

// The record's text of a field: a text as it is unless it is blank (then
// empty); a time as "yyyy-MM-dd HH:mm:ss" and a date as "yyyy-MM-dd", empty
// when there is none; the body as stored, lines joined by CR LF.
QString value(const TranscriptFields::Field &field, const Transcript &transcript);

// Sets a field from its record text. An empty date or time is none (NULL); a
// date or time that is not a real one is refused: false, and error names the
// element and the text (in Chinese).
bool setValue(const TranscriptFields::Field &field, Transcript &transcript, const QString &text, QString *error);

} // namespace RecordFields
