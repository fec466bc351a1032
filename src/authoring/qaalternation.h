#pragma once

#include <QString>

// The question/answer alternation of the Enter key: one state for the whole run
// of the program, shared by every editor window. Empty at start, then "问" and
// "答" in turn; only the Enter key moves it.
namespace QaAlternation {

enum class Prefix { Question, Answer };

// The state as text: "", "问" or "答".
QString state();
// Moves the state on and answers the prefix to insert.
Prefix advance();
// Back to the state of a fresh start of the program.
void reset();

QString prefixText(Prefix p); // "问：" or "答："

} // namespace QaAlternation
