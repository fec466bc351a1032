#pragma once

#include "subjects/recordingnames.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class Session;

// The recordings of the talks (table THXX_LYLX) as the recording list shows
// them, and the external disc-burning program that copies them to a disc.
namespace RecordingFiles {

// One recording of a transcript.
struct Row
{
    qint64 id = 0;
    QString start; // KSSJ as stored ("yyyy-MM-dd HH:mm:ss")
    QString end;   // JSSJ
    QString file;  // LXWJ: path of the recording file
};

// The recordings entered under the transcript number, newest first. The
// number is matched exactly, whatever characters it holds.
bool list(const QSqlDatabase &db, const QString &transcriptNo, QList<Row> *out, QString *error = nullptr);

// The recordings of the talk in the recording folder (recordingFolder())
// that have no row in THXX_LYLX, as a program that was killed while it
// recorded leaves them: their rows to be entered under the transcript (start
// from the time stamp of the name, end from the file's last change), oldest
// first. A file counts as entered when a row names a file of its name (the
// program folder may have moved since).
bool unenteredRecordings(const QSqlDatabase &db, const QString &programFolder, const RecordingNameParts &parts,
                         const QString &transcriptNo, QList<RecordingRow> *out, QString *error = nullptr);
// The file of a row: a relative path is taken from the program folder.
QString absoluteFile(const QString &programFolder, const QString &file);

// Whether the stored disc-burning program can be started.
enum class BurnProgram {
    NotSet,        // empty setting
    Missing,       // names no existing file
    NotExecutable, // a file that is not an executable program (or a folder)
    Ready,
};
BurnProgram checkBurnProgram(const QString &path);

// Starts the program on its own, without arguments and without waiting for
// it. False when it could not be started.
bool startBurnProgram(const QString &path);
// Test seam: a handler that receives the path instead of a process being
// started; an empty handler restores the default.
void setBurnProgramStarter(std::function<bool(const QString &)> starter);

// Writes the trimmed path to "UnitInfo"/"KPWZ" of the unit information file
// and, once written, into the session. False (with the reason) when the file
// could not be written; the session keeps its old value then.
bool saveBurnProgram(Session &session, const QString &path, QString *error = nullptr);

} // namespace RecordingFiles
