#pragma once

#include <QString>
#include <QStringList>

// qindral-cli verify: the check codes of printed pages.
struct VerifyArgs
{
    QString home;
    QString user; // empty: told only whether each code is valid and current; else
                  // the user's password is read from standard input and checked
    QStringList items;
};

// verify [--home DIR] [--user U] CODE...: the result of every code (a code
// may be given in pieces: "ABCD EFGH JKMN"); 0 only when every code is known
// and of the current version, 1 otherwise, 2 for a usage fault.
int verifyCodes(const VerifyArgs &args);
