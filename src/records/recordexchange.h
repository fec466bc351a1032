#pragma once

#include "core/transcript.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// A transcript leaving the system as a record file (XML, JSON or .BL) and a
// .BL file coming back as a new transcript.
namespace RecordExchange {

enum class Format { Xml, Json, Transfer };

// "xml", "json", "bl" (any letter case).
std::optional<Format> formatFromName(const QString &name);

// The file of a transcript in a format; key is the transfer file's key
// (TransferFile::keyBytes). A transcript whose body is enciphered is refused:
// its body could not be read after an import.
std::optional<QByteArray> exportBytes(const Transcript &transcript, Format format, const QByteArray &key,
                                      QString *error);

// Why a transfer file of that many bytes is not read (it is larger than the
// largest record enciphered), or empty when its size is fine. Checked before
// the file is read into memory.
QString transferFileSizeProblem(qint64 fileBytes);

// The transcript of a transfer file: deciphered in memory, validated against
// the schema file and read.
std::optional<Transcript> readTransferFile(const QByteArray &file, const QByteArray &key, const QString &schemaFile,
                                           QString *error);

struct ImportRequest
{
    QString schemaFile; // sys/record.xsd of the program folder
    QByteArray key;     // the transfer file's key
    QString loginUserNo;
    QDate today;
};

struct ImportOutcome
{
    bool ok = false;
    QString id;
    QString transcriptNo;
    QString error; // in Chinese
};

// Imports a transfer file: one transaction allocates the new number of the
// day (the day "yyyyMMdd" and a counter; the file's number is not used) and
// inserts the row with the file's fields, not enciphered, owned by the
// importing user. Nothing is inserted when anything fails.
ImportOutcome importTransferFile(QSqlDatabase db, const QByteArray &file, const ImportRequest &request);

} // namespace RecordExchange
