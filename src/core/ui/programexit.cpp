#include "core/ui/programexit.h"

#include <QCoreApplication>

namespace {
std::function<void()> &handler()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void endProgram()
{
    if (handler())
        handler()();
    else
        QCoreApplication::exit(0);
}

void setEndProgramHandler(std::function<void()> h)
{
    handler() = std::move(h);
}
