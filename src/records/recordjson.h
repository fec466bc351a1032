#pragma once

#include "core/transcript.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The JSON transcript record: one line {"record":{...}} followed by CR LF, in
// GBK, with one string member per exchanged field in the order of
// TranscriptFields::jsonKeyOrder().
namespace RecordJson {

QByteArray write(const Transcript &transcript);

// Reads a record (GBK, or UTF-8 with a byte-order mark). Members that name no
// field are ignored; a member of a field that is not a string, or a date that
// is not a real one, refuses the record with the reason in Chinese.
std::optional<Transcript> read(const QByteArray &bytes, QString *error);

} // namespace RecordJson
