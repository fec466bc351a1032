#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A list of files with their SHA-256 in the form sha256sum writes and checks:
// one line per file, "<64 hex digits>  <relative path>".
namespace ChecksumList {

// The entries of such a list: relative path and digest (lowercase hex), in
// the list's order; empty lines are passed over. False at a line of any other
// form.
bool parse(const QByteArray &text, QList<QPair<QString, QString>> *entries);

} // namespace ChecksumList
