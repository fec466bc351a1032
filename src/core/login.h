#pragma once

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
// hash. Nothing else is written. detail receives the
// database's own reason for NoConnection and Unexpected.
Fault authenticate(Session &session, const QString &userNo, const QString &password, QString *detail = nullptr);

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
