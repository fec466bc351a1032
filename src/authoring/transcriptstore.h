#pragma once

#include "core/transcript.h"

#include <QSqlDatabase>
#include <QSqlRecord>

// Reading and writing transcripts in thxx together with the subject's record
// in RYXX.
namespace TranscriptStore {

// The columns a save writes: on update, and on insert (with the number and owner).
QStringList updatedColumns();
QStringList insertedColumns();

// How the text columns come out of a row: trimmed, as the windows use them,
// or as the column holds them (only a text of blanks becomes empty), as the
// record files carry them to another installation.
enum class TextValues { Trimmed, AsStored };

// Nothing when no row has that id; error is set when the database fails.
// While the row is enciphered its thnr is the transcript's cipher text.
std::optional<Transcript> load(QSqlDatabase db, const QString &id, QString *error = nullptr,
                               TextValues texts = TextValues::Trimmed);

// A transcript from a row read with the columns of thxx (by name; a missing
// column reads as empty). rowId is the row's id column.
Transcript fromRecord(const QSqlRecord &row, TextValues texts = TextValues::Trimmed);

struct SaveRequest
{
    Transcript transcript;    // transcript.number empty: insert a new row
    bool update = false;      // the row is updated (edit mode or saved before)
    bool longDatetime = true; // times with hour and minute
    QString adminNo;
    QString loginUserNo;
    QDateTime now; // the save's clock: day of the number, GXSJ
};

struct SaveOutcome
{
    bool ok = false;
    QString id;
    QString transcriptNo;
    QString personNo;
    QString error;
};

// One transaction: the number is allocated (insert), the row with its body is
// written and the subject is written to RYXX; on any failure nothing is kept.
// An update that changes the stored row first keeps the row as it was in the
// history (TranscriptHistory) with the save's user, time and changed columns.
// An update writes only a row whose cuserno is loginUserNo; when there is
// none, the transcript is inserted as a new row of that user.
SaveOutcome save(QSqlDatabase db, const SaveRequest &request);

} // namespace TranscriptStore
