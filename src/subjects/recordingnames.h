#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// Names of the recordings and still pictures of a talk and their rows in
// THXX_LYLX.

// The folder of recordings and still pictures, beside the program.
QString recordingFolder(const QString &programFolder);

// What a file name is made of: the trimmed transcript name, subject name and
// talk count of the transcript being written.
struct RecordingNameParts
{
    QString transcriptName;
    QString subjectName;
    QString talkCount;
};

enum class RecordingKind { Video, Still };

// The file extension of recordings (Matroska: stays playable when the
// program is killed).
inline QString recordingExtension()
{
    return QStringLiteral(".mkv");
}

// "视频" + camera + "_" + name + "(" + subject + ")" + "第" + count + "次谈话录像"
// (or "照片") + yyyyMMddHHmmss + extension, in the recording folder. A path
// separator inside a name part becomes "_" (it would name a folder that is
// not there). A file name may hold 255 bytes: a longer one has its transcript
// name (and, when that is not enough, its subject name) shortened.
QString recordingFilePath(const QString &programFolder, int camera, RecordingKind kind, const RecordingNameParts &parts,
                          const QDateTime &at);

// The longest file name, in bytes of the file system's encoding (UTF-8).
constexpr int kMaxFileNameBytes = 255;

// Whether fileName is the name of a recording of the talk (camera 1 or 2,
// any time stamp), as recordingFilePath() names them; the time stamp of its
// name in *at.
bool isRecordingOf(const QString &fileName, const RecordingNameParts &parts, QDateTime *at = nullptr);

// The 14-digit time stamp of a file name.
QString recordingTimeStamp(const QDateTime &at);
// Start and end times as stored: "yyyy-MM-dd HH:mm:ss".
QString recordingTimeText(const QDateTime &at);

struct RecordingRow
{
    QString transcriptNo;   // AJBH
    QString transcriptName; // AJMC
    QString start;          // KSSJ
    QString end;            // JSSJ
    QString file;           // LXWJ
};

// Enters a finished recording (bound parameters, in one transaction).
bool insertRecording(const QSqlDatabase &db, const RecordingRow &row, QString *error = nullptr);
