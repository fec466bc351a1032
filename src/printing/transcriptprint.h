#pragma once

#include "printing/pagecompose.h"
#include "printing/reportvalues.h"

// The whole road from a transcript to its pages: the style of its kind, the
// particulars list and signature lines of that style, the report variables and
// the body, composed as the style's placement says.
struct TranscriptPages
{
    bool ok = false;
    QString error;
    PrintStyle style; // with the positions written back
    pagecompose::Result result;
};

// unitName replaces the style's first unit-name line in memory, as the session
// does at start-up. A missing sys/dysz.ini gives the style window's message as
// error (no message box).
TranscriptPages composeTranscript(const QString &programFolder, const Transcript &transcript, const QString &unitName);
// The blank form of a kind: empty boxes and count, `pages` pages of blank lines.
TranscriptPages composeBlankForm(const QString &programFolder, const QString &kind, int pages, const QString &unitName);
