#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Session;

// qindral-cli export / import: transcripts as record files, for batch work.
struct ExchangeArgs
{
    QString home;
    QString user;
    QString id;
    QString number;
    QString format;
    QStringList files;
};

// The reason when the program folder found is not there.
QString programFolderMissingMessage(const QString &home);

// The session on the program folder with its database open and the user
// logged in (no user when none is given and userRequired is false); nullptr
// after reporting why not. The user's password is read as one line of
// standard input and checked as at the login window, with the user's active
// state; a successful check is written to the login log.
std::unique_ptr<Session> openSession(const ExchangeArgs &args, bool userRequired = true);

// export [--home DIR] --user U (--id N | --number AJBH) --format xml|json|bl|docx OUT
int exportTranscript(const ExchangeArgs &args);
// import [--home DIR] --user U FILE.BL...: one summary line per file; 1 when any failed.
int importTranscripts(const ExchangeArgs &args);
