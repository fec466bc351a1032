#include "core/ui/shellopen.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
std::function<bool(const QString &)> &handler()
{
    static std::function<bool(const QString &)> h;
    return h;
}
} // namespace

bool openWithDefaultProgram(const QString &path)
{
    if (handler())
        return handler()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setShellOpenHandler(std::function<bool(const QString &)> h)
{
    handler() = std::move(h);
}
