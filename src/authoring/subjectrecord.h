#pragma once

#include "core/transcript.h"

#include <QMap>

#include <QSqlDatabase>

// The subject of a transcript in the persons register (RYXX).
namespace SubjectRecord {

// Updates the person with the subject's identity-card number (and stamps GXSJ),
// or adds the subject under a new person number. Runs inside the caller's
// transaction.
bool upsert(QSqlDatabase db, const Transcript &transcript, const QString &adminNo, const QDateTime &now,
            QString *personNo, QString *error);

// A person as the editor's header shows it: the thdx_ text columns that are not
// NULL, the birth date when not NULL, and the two optional dates.
struct Found
{
    QString personNo;
    QMap<QString, QString> text; // only columns that are not NULL
    std::optional<QDate> birthDate;
    std::optional<QDate> partyDate;
    std::optional<QDate> workDate;
};

// Nothing when no person matches; error is set when the database fails.
std::optional<Found> findByPersonNo(QSqlDatabase db, const QString &personNo, QString *error);
std::optional<Found> findByIdCard(QSqlDatabase db, const QString &idCardNo, QString *error);

} // namespace SubjectRecord
