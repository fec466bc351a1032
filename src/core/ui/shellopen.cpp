#include "core/ui/shellopen.h"

#include "core/messages.h"

#include <QDesktopServices>
#include <QDir>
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

bool openForUser(const QString &path)
{
    if (openWithDefaultProgram(path))
        return true;
    showMessage({QStringLiteral("提示"),
                 QStringLiteral("无法打开“%1”。\n本机没有打开此类文件或文件夹的程序，或者它已不存在。")
                     .arg(QDir::toNativeSeparators(path)),
                 MsgIcon::Warning, MsgButtons::Ok});
    return false;
}

void setShellOpenHandler(std::function<bool(const QString &)> h)
{
    handler() = std::move(h);
}
