#pragma once

#include "printing/pagecodes.h"
#include "printing/pagecompose.h"
#include "printing/reportvalues.h"

// The whole road from a transcript to its pages: the style of its kind, the
// particulars list and signature lines of that style, the report variables and
// the body, composed as the style's placement says.
struct TranscriptPages
{
    bool ok = false;
    QString error;
    PrintStyle style;        // as its files hold it; where the elements went is in result.placed
    PrintStyleValues values; // the style's values the pages were composed from
    PageCompose::Result result;
    PageCodes::CodedPages checkCodes; // the pages' check codes, when they carry them
};

// The style is read afresh from its files at every call, so the unit name
// printed is that of the style file in force. A missing sys/dysz.ini gives the
// style window's message as error (no message box).
TranscriptPages composeTranscript(const QString &programFolder, const Transcript &transcript);
// The blank form of a kind: empty boxes and count, `pages` pages of blank lines.
TranscriptPages composeBlankForm(const QString &programFolder, const QString &kind, int pages);
