#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The user accounts (table sysuser) as the user window keeps them. Changes run
// inside the caller's transaction.
struct UserRow
{
    QString yhbh; // user number, the login name
    QString yhmc; // user name
    QString bz;   // remark
    int sfyx = 0; // 1: may log in
};

// "是" when the account may log in (SFYX = 1), otherwise "否".
QString userActiveText(int sfyx);
// The administrator account, which is never deleted (user numbers compare
// without regard to letter case).
bool isAdministratorNo(const QString &userNo);

bool listUsers(const QSqlDatabase &db, QList<UserRow> *out, QString *error = nullptr);
bool userExists(const QSqlDatabase &db, const QString &userNo, bool *exists, QString *error = nullptr);
// Whether the login log holds a row of the user.
bool userHasLoggedIn(const QSqlDatabase &db, const QString &userNo, bool *loggedIn, QString *error = nullptr);
// passwordHash: the stored form of the initial password (core/passwordhash.h).
bool insertUser(const QSqlDatabase &db, const UserRow &user, const QString &passwordHash, QString *error = nullptr);
// Changes name and active flag; the remark and the password stay.
bool updateUser(const QSqlDatabase &db, const UserRow &user, QString *error = nullptr);
bool deleteUser(const QSqlDatabase &db, const QString &userNo, QString *error = nullptr);
bool setUserPassword(const QSqlDatabase &db, const QString &userNo, const QString &passwordHash,
                     QString *error = nullptr);
