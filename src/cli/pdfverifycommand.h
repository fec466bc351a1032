#pragma once

#include "exchangecommands.h"

#include <QString>

// qindral-cli verify FILE.pdf: the check of every page of printed transcripts.
namespace PdfVerifyCommand {

// An argument of verify that names a PDF file (it ends in ".pdf", in any
// case) rather than a typed code.
bool isPdfArgument(const QString &argument);

// verify [--home DIR] [--user U] FILE.pdf...: for every file its name, then one
// line per page. 0 only when every page of every file is the page of its
// transcript's current version as it was printed; 1 otherwise. The texts are
// compared for the transcript's own user and the administrator only, once
// the user's password (standard input) is checked: without --user a page is
// told only to carry a valid code.
int run(const ExchangeArgs &args);

} // namespace PdfVerifyCommand
