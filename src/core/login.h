#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class Session;

// The login of a user against the users table, without the window.
namespace Login {

enum class Fault {
    None,
    EmptyUserNo,
    EmptyPassword,
    NoConnection, // the database file is missing, not a database, unreadable or locked
    NoSuchUser,   // no account with that number that may log in
    WrongPassword,
    Unexpected, // the users table cannot be read
};

// Opens a new shared connection and checks the user number and password
// (both trimmed). On success the session holds the user (number, name,
// password hash, ip); a stored password in an older form is replaced by a
// hash. detail receives the database's own reason for NoConnection and
// Unexpected.
//
// Guessing is slowed down: after five failed attempts for one user number
// since its last successful login, each further attempt for it first waits
// (attemptDelayMs). Every failed attempt (NoSuchUser, WrongPassword) is
// recorded in sysLoginFail with the time, the user number and the address.
Fault authenticate(Session &session, const QString &userNo, const QString &password, QString *detail = nullptr);

// How long an attempt waits after failures failed attempts: nothing for the
// first five, then 1 s, 2 s, 4 s … doubling up to 30 s.
int attemptDelayMs(int failures);
// The failed attempts for userNo since its last successful login.
int failuresSinceLastLogin(const QSqlDatabase &db, const QString &userNo);
// Records one failed attempt in its own transaction; false when that fails.
bool recordFailure(const QSqlDatabase &db, const QString &userNo, const QString &address);

// The wait before an attempt; tests replace it so that they do not wait. An
// empty function restores the real wait.
using Sleeper = std::function<void(int ms)>;
void setSleeper(Sleeper sleeper);

// The lock window's password check against the logged-in user's password
// (trimmed), slowed down and recorded as the login's attempts are: the same
// wait before the check, and a wrong password recorded in sysLoginFail.
bool checkUnlockPassword(Session &session, const QString &password);

// What follows a successful check: the local parameters file (remembered user
// number, version, remember switch), the schema check and upgrade, the login
// log and the working folders. schemaCheck is called with true before the
// check and false after it (the window shows its note meanwhile).
void complete(Session &session, bool rememberAccount, const std::function<void(bool)> &schemaCheck = {});

// Inserts the session's user into the login log in its own transaction;
// false (and nothing written) when that fails.
bool writeLoginLog(Session &session);

// The folders the program works in: "导出文件", "视频照片", "temp".
void makeWorkingFolders(const QString &programFolder);

} // namespace Login
