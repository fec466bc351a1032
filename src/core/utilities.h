#pragma once

#include "core/cipher.h"
#include "core/messages.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// The shared free operations of the program (ini access, identity-card check,
// ages, Chinese numerals and small file helpers). The window helpers live in
// core/ui/widgettools.h.

// Ini access: one read or write of one key, the file opened and closed again.
QString readIni(const QString &path, const QString &section, const QString &key, const QString &defaultValue = {});
// Returns false (with the reason in error) when the file could not be written;
// the old file then stays whole.
bool writeIni(const QString &path, const QString &section, const QString &key, const QString &value,
              QString *error = nullptr);
bool eraseIniSection(const QString &path, const QString &section, QString *error = nullptr);
bool deleteIniKey(const QString &path, const QString &section, const QString &key, QString *error = nullptr);
QStringList readIniSectionKeys(const QString &path, const QString &section);
QList<QPair<QString, QString>> readIniSection(const QString &path, const QString &section);
QStringList readIniSections(const QString &path);

// The national identity-card check (18 digits with check sum, or old 15-digit
// numbers). Shows a message for the first fault and answers false.
bool checkIdCardNo(const QString &number);
// The fault message for a number, empty when it is valid (no message shown).
QString idCardNoFault(const QString &number, const QDate &today);
// Oldest accepted age of the identity-card check.
constexpr int kIdCardMaxAge = 150;

QString ageText(const QDateTime &reference, const QDate &birthDate);
QString numberToChinese(double x);
QStringList splitText(const QString &text, const QString &separator);
double roundDecimals(int decimals, double value);

// The text without the characters a record cannot carry: control characters
// (VT, FF, BEL, NUL ...; a tab stays), the non-characters U+FFFE and U+FFFF
// and halves of surrogate pairs without their other half. With keepLineBreaks
// CR and LF stay; without it every line break (CR LF, CR, LF, U+2028, U+2029)
// is taken out, so that a pasted text lands on one line.
QString withoutControlCharacters(const QString &text, bool keepLineBreaks);

// A text made fit to be (part of) a file name on any disk an office uses:
// path separators, the characters Windows file systems refuse (: * ? " < > |)
// and control characters become "_"; the text is cut at a character boundary
// so that its UTF-8 form holds at most maxBytes bytes.
QString fileNameFromText(const QString &text, int maxBytes = 180);

// True when another process holds the file open for writing or holds a lock on
// it. A read-only file is not in use; nor is one that cannot be opened at all
// (the caller's own open reports that).
bool isFileInUse(const QString &path);
// The text of a file that another program may be rewriting (as
// Gbk::readTextFile reads it), or nothing when the file is missing, cannot be
// read or is held open for writing by another process (isFileInUse). A file
// unchanged since this process last read it this way (same device, inode,
// size, modification and change times, last written more than two seconds
// before that reading) is answered from that reading without looking through
// the other processes again.
std::optional<QString> readTextFileUnlessInUse(const QString &path);
// The IPv4 address of the first interface that is up (loopback excluded), or
// 127.0.0.1; a fixed address set for tests wins, an empty one clears it.
QString localIpAddress();
void setFixedLocalIpAddress(const QString &address);
bool directoryExists(const QString &path);
// True when a stored value (a transcript kind, a template name) can be put
// into a path as one file name: not empty, no folder separator, no "..", no
// control character. Values that fail must not name files.
bool isPlainFileName(const QString &name);
// True when the text starts with a double-byte (GBK) character.
bool isDoubleByteStart(const QString &text);
