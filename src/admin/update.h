#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Program updates. The publisher describes an update folder in "QDRL.inf": the
// version, and for every file its path, size and SHA-256, signed with an
// Ed25519 key. The program fetches the description, checks the signature with
// the public key of its settings and the version against its own, downloads
// the files into a staging folder beside the installed program and checks
// every one. The checked update waits there until the program's next start,
// which swaps it in by renames (undone when one fails) and starts the new
// version on trial: a version that does not confirm its start is replaced by
// the previous one at the start after.
//
// An installed copy (a Debian package in /usr) is updated by the package
// manager: the update window says so and fetches nothing.
namespace Update {

// What the update window of an installed copy says.
QString installedCopyNotice();

// The program's own version number, compared with an update's.
QString programVersion();
// The update description's file name, under the update address.
QString descriptionFileName();

// Compares dotted version numbers part by part as numbers ("1.0.10" > "1.0.9");
// a missing part counts as 0. isVersion: digits and dots only, at most 4 parts.
bool isVersion(const QString &version);
int compareVersions(const QString &a, const QString &b);

struct FileEntry
{
    QString path; // relative, "/" separated
    qint64 size = 0;
    QString sha256; // lowercase hex
    // The file's permission bits (0755 for a program); 0 when the description
    // gives none: the file then keeps the mode of the file it replaces, or
    // gets 0644.
    int mode = 0;
};

struct Description
{
    QString version;
    QList<FileEntry> files;
    qint64 totalBytes() const;
};

// The Ed25519 public key the program trusts when its settings name none
// (base64 of the 32 raw bytes). Its private key is kept by the publisher.
QString defaultPublicKey();

// A new Ed25519 key pair: the private key as PEM (PKCS#8), the public key as
// base64 of its raw bytes. False with the reason when OpenSSL fails.
bool generateKey(QByteArray *privatePem, QString *publicKey, QString *error);
// The base64 public key of a PEM private key; empty with error when it is none.
QString publicKeyOf(const QByteArray &privatePem, QString *error);

// Whether a path of an update names a program file. An update never writes
// the data of the program folder (data/, the user's sys/ files, the library
// texts and templates, recordings, exports, the local parameters file, the
// backup log, the journals) nor its own work folders.
bool isProgramFilePath(const QString &path);

// Lists every file below folder (the description file itself and the update
// work folders left out) with its size and SHA-256, and mode 0755 for an
// executable file. folder may be relative (to the working folder).
bool describeFolder(const QString &folder, const QString &version, Description *out, QString *error);
// The signed text of a description.
QByteArray signDescription(const Description &description, const QByteArray &privatePem, QString *error);
// Reads a signed description: the signature must verify with publicKey (base64),
// the version be a version and every path a plain relative path. False with the
// reason, in Chinese.
bool readDescription(const QByteArray &text, const QString &publicKey, Description *out, QString *error);

// The folders beside the installed program: the downloaded update, and the
// files it replaced (kept to go back to).
QString stagingFolder(const QString &installFolder);
QString previousFolder(const QString &installFolder);

// Checks every file of the description in the staging folder for size and
// SHA-256; empty when all match, else the reason.
QString checkStaged(const QString &staging, const Description &description);
// Checks the staged files, then puts each in place: the installed file (when
// there is one) is moved into the previous-version folder and the staged one,
// given its mode (see FileEntry::mode), renamed over it. A failure moves every file back as it was. Empty when
// done, else the reason; the staging folder is removed when done.
QString applyStaged(const QString &installFolder, const Description &description);

// Marks the checked update of the staging folder as the one to install at the
// next start. Empty when done, else the reason (nothing is marked).
QString markStaged(const QString &installFolder, const Description &description);
// Removes a staged update and its mark.
void discardStaged(const QString &installFolder);

struct StartOutcome
{
    enum Kind {
        Nothing,    // no update waiting, no version on trial
        Swapped,    // the staged update is in place: start the program anew
        SwapFailed, // the staged update could not be put in place; the program is as it was
        OnTrial,    // this start runs a freshly swapped-in version: confirmStarted once up
        RolledBack, // the new version never confirmed a start: the previous one is back
        RollbackFailed
    };
    Kind kind = Nothing;
    QString message; // for the user, empty for Nothing and OnTrial
};
// What the program does first at every start, before it loads anything from
// its folder: a version on trial that was never confirmed is rolled back;
// otherwise a staged update is swapped in. ownVersion is the running
// program's version (the one to roll back to). Nothing at all for an
// installed copy (ProgramFolder::isInstalledCopy), which the system's package
// manager updates. When program names the program's executable, the swap runs
// it with startCheckOption() once the new files are in place: a new version
// that does not start and end that check properly is replaced by the previous
// one at once, by this process (SwapFailed), without waiting for the new one
// to start.
StartOutcome atStart(const QString &installFolder, const QString &ownVersion = programVersion(),
                     const QString &program = {});
// The option with which the program only starts its application object and
// ends at once with exit code 0.
QString startCheckOption();
// Called by a version on trial once it has started properly.
void confirmStarted(const QString &installFolder);

} // namespace Update
