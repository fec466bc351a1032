#pragma once

namespace lok {
class Document;
}

// The exchange between a document's selection and the clipboard. The
// clipboard carries plain text and, for formatted copies, RTF (which word
// processors take without adding paragraph breaks around a part of a line, as
// HTML would).
namespace LokClipboard {

// Puts the selection on the clipboard; nothing happens when none is made.
void copySelection(lok::Document *document);
// Inserts what the clipboard holds at the caret, as RTF when it has that;
// true when something went in.
bool paste(lok::Document *document);

} // namespace LokClipboard
