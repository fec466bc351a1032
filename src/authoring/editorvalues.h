#pragma once

#include "authoring/transcriptrecord.h"
#include "printing/reportvalues.h"

// The printed values of a transcript as the editor holds it: its header and
// its body text.
TranscriptValues transcriptValuesOf(const TranscriptRecord &header, const QString &body);
