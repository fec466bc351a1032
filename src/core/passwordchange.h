#pragma once

#include <QSqlDatabase>
#include <QString>

// Replaces the stored password of the account userNo with a hash of
// newPassword (trimmed), in one transaction. False, with nothing changed, when
// the statement fails or no account has that number.
bool changeUserPassword(const QSqlDatabase &db, const QString &userNo, const QString &newPassword,
                        QString *error = nullptr);
