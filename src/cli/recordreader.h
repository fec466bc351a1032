#pragma once

#include "printing/reportvalues.h"

#include <QByteArray>
#include <QString>

// Reads a transcript record file (root element Record, one child element per
// field, GB2312/GBK or UTF-8) into the values the printed pages show.
bool readRecordXml(const QByteArray &bytes, TranscriptValues &values, QString *error);
// Text of a file in GBK or UTF-8 (a UTF-8 byte-order mark or valid UTF-8 is
// read as UTF-8, anything else as GBK).
QString decodeGbkOrUtf8(const QByteArray &bytes);
