#include "output.h"

#include <cstdio>

namespace CliOutput {

namespace {

void writeLine(const QString &line, std::FILE *stream)
{
    std::fputs((line + u'\n').toUtf8().constData(), stream);
    std::fflush(stream);
}

} // namespace

void out(const QString &line)
{
    writeLine(line, stdout);
}

void err(const QString &line)
{
    writeLine(line, stderr);
}

} // namespace CliOutput
