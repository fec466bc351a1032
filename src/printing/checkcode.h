#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The check code of a printed page: 12 characters of base 32 derived from the
// transcript number, the version, the page number and the page's laid-out
// text, keyed (HMAC-SHA256) with a secret of the installation, so that a page
// cannot be given a valid code without that installation. The alphabet has no
// characters that are mistaken for others on paper (no 0/O, 1/I/l): a code
// read back from a print or a scan is the code printed.
namespace CheckCode {

// The 32 characters of a code: 2-9 and the capital letters without I and O.
QString alphabet();

// The installation's secret (sys/jym.key in the program folder), made of 32
// random bytes the first time it is asked for; the file is readable and
// writable by its owner only (rights found wider are narrowed). Nothing with
// the reason when the file cannot be made or read, or does not hold a secret
// (a damaged file is never replaced: the codes printed with it would all
// become unknown).
std::optional<QByteArray> installationSecret(const QString &programFolder, QString *error = nullptr);
QString secretFile(const QString &programFolder);

// The page's text as the code covers it: every character but the blanks and
// line breaks, so that the spacing a text extraction adds changes nothing.
QString coveredText(const QString &pageText);

// The code of a page; an empty secret gives an empty code.
QString code(const QByteArray &secret, const QString &transcriptNo, int version, int page, const QString &pageText);

// As printed: "XXXX-XXXX-XXXX".
QString printed(const QString &code);
// A code as typed from paper: upper-cased, without blanks and dashes; empty
// when it is not 12 characters of the alphabet.
QString fromTyped(const QString &typed);

} // namespace CheckCode
