#pragma once

#include <QString>

// The tool's lines on standard output and standard error, in UTF-8. Each line
// is flushed as it is written, so that whatever reads the output (a script, a
// log) has every line that was reported even when the tool is killed right
// after: a reported import was committed, an unreported one was not.
namespace CliOutput {

void out(const QString &line);
void err(const QString &line);

} // namespace CliOutput
