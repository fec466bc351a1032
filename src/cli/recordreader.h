#pragma once

#include "core/transcript.h"

#include <QByteArray>
#include <QString>

// Reads a transcript record file (root element Record, one child element per
// field, GB2312/GBK or UTF-8) into a transcript; elements that name no field
// are ignored.
bool readRecordXml(const QByteArray &bytes, Transcript &transcript, QString *error);
// Text of a file in GBK or UTF-8 (a UTF-8 byte-order mark or valid UTF-8 is
// read as UTF-8, anything else as GBK).
QString decodeGbkOrUtf8(const QByteArray &bytes);
