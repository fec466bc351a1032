#pragma once

#include "core/transcript.h"

#include <QString>

// The read-only text of a stored transcript shown by the content viewer: the
// title, the subject with the talk type, a one-line summary of the subject and
// the body; a locked transcript shows only a placeholder line.
QString contentViewText(const Transcript &transcript);
