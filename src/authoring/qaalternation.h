#pragma once

#include <QString>

#include <optional>

// The question/answer alternation of the Enter key. The next prefix continues
// the record in front of the user: after a question paragraph comes an answer,
// after an answer a question. Only where no question or answer stands above
// the caret does the run's state decide: one state for the whole run of the
// program, shared by every editor window, empty at start, then "问" and "答"
// in turn; only the Enter key moves it.
namespace QaAlternation {

enum class Prefix { Question, Answer };

// The state as text: "", "问" or "答".
QString state();
// The prefix for Enter: the other one of the nearest question or answer
// paragraph above, else the one after the state. The state becomes it.
Prefix advance(std::optional<Prefix> nearestAbove = std::nullopt);
// Back to the state of a fresh start of the program.
void reset();

QString prefixText(Prefix p); // "问：" or "答："

// What a paragraph of the editor is: a question or an answer when it starts,
// after its line indent (blanks), with "问：", "问:", "答：" or "答:"; nothing
// for any other paragraph.
std::optional<Prefix> paragraphKind(const QString &line);

} // namespace QaAlternation
