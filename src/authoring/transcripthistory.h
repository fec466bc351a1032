#pragma once

#include "core/transcript.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The kept versions of the transcripts (table thxx_ls). Before a change of a
// stored transcript its row is copied, exactly as it is stored (a locked body
// as its cipher text), into the history as the next version, with the time,
// the user and the columns of the change. History rows are only ever added:
// nothing here edits or deletes one.
namespace TranscriptHistory {

// What ended a kept version (column czlx).
QString actionChanged();  // 修改: a save changed the transcript
QString actionDeleted();  // 删除: the transcript was deleted
QString actionRestored(); // 恢复: an earlier version was made the current one again

struct Version
{
    qint64 entryId = 0;         // id of the thxx_ls row
    QString transcriptId;       // thxx_id: the id the transcript has (or had) in thxx
    QString transcriptNo;       // AJBH
    QString ownerNo;            // cuserno
    int number = 0;             // bbh: 1 for the first version
    QDateTime changedAt;        // xgsj: when the change that ended the version was saved
    QString changedBy;          // xgyh: who saved it
    QStringList changedColumns; // xgzd: thxx columns (lower case) that the change set anew
    QString action;             // czlx
};

// The columns among columns whose stored value in the row stored differs from
// the value of the same place in values. Texts compare without their leading
// and trailing blanks, and NULL as an empty text, so that a save of what the
// editor showed unchanged changes nothing.
QStringList changedColumns(const QSqlRecord &stored, const QStringList &columns, const QVariantList &values);

// Copies the thxx row transcriptId as it stands into the history as its next
// version. Run it inside the transaction of the change. False with the reason
// when there is no such row or the database fails.
bool keep(const QSqlDatabase &db, const QString &transcriptId, const QString &userNo, const QDateTime &when,
          const QStringList &changed, const QString &action, QString *error);

// Only the user who owns a transcript, and the administrator, may see its
// history (as for the transcripts themselves).
bool maySee(const QString &ownerNo, const QString &userNo);

// The versions kept of the transcript, oldest first (empty when none was
// kept, or when userNo may not see them); nothing with the reason when the
// database fails.
std::optional<QList<Version>> versions(const QSqlDatabase &db, const QString &transcriptId, const QString &userNo,
                                       QString *error = nullptr);
// The number of the transcript's current version: one more than the versions kept.
int currentVersion(const QSqlDatabase &db, const QString &transcriptId, QString *error = nullptr);

// A kept version as a transcript (its rowId the transcript's id in thxx, a
// locked body as its cipher text); nothing when there is no such entry or
// userNo may not see it (error then says why).
std::optional<Transcript> load(const QSqlDatabase &db, qint64 entryId, const QString &userNo, QString *error = nullptr);
std::optional<Version> version(const QSqlDatabase &db, qint64 entryId, const QString &userNo, QString *error = nullptr);

// Deletes the user's transcript, keeping its last version with who deleted it
// and when; one transaction. A row that is gone already is no failure. False
// with the reason when it is another user's row or the database fails (then
// nothing changed).
bool remove(const QSqlDatabase &db, const QString &transcriptId, const QString &userNo, const QDateTime &when,
            QString *error = nullptr);

// Makes the kept version entryId the current state of its transcript again:
// the current state is kept first as a version of its own, so the restored
// text becomes the newest version and no history row changes. The transcript
// must still exist and belong to userNo; one transaction.
bool restore(const QSqlDatabase &db, qint64 entryId, const QString &userNo, const QDateTime &when,
             QString *error = nullptr);

} // namespace TranscriptHistory
