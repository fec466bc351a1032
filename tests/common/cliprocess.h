#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The administrator's password of a newly created database.
inline const QByteArray kAdminPassword = QByteArrayLiteral("907318");

// Starts qindral-cli with args and gives it input as its standard input,
// which is closed after: a command that acts as a user reads the password
// from there.
inline void startCli(QProcess &p, const QStringList &args, const QByteArray &input = kAdminPassword + '\n',
                     const QString &program = QStringLiteral(QINDRAL_BIN_DIR "/qindral-cli"))
{
    p.start(program, args);
    if (p.waitForStarted())
        p.write(input);
    p.closeWriteChannel();
}
