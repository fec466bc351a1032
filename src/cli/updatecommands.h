#pragma once

#include <QString>
#include <QStringList>

// qindral-cli keygen / sign-update: for whoever publishes program updates.

// keygen PRIVATE.pem: writes a new Ed25519 private key (never over an existing
// file) and prints the public key the program's settings take.
int generateUpdateKey(const QStringList &files);
// sign-update --key PRIVATE.pem --version V FOLDER: writes FOLDER/QDRL.inf,
// the signed description of every file in FOLDER.
int signUpdate(const QString &keyFile, const QString &version, const QStringList &files);
