#include "core/ui/windowfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

std::function<QRect(const QScreen *)> &provider()
{
    static std::function<QRect(const QScreen *)> p;
    return p;
}

} // namespace

QRect workArea(const QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return provider() ? provider()(screen) : screen->availableGeometry();
}

void setWorkAreaProvider(std::function<QRect(const QScreen *)> p)
{
    provider() = std::move(p);
}

QMargins windowFrameAllowance()
{
    return {8, 31, 8, 8};
}

void fitWindowToScreen(QWidget *window, const QSize &wanted)
{
    window->resize(wanted);
    const QSize room = workArea(window->screen()).size().shrunkBy(windowFrameAllowance());
    if (wanted.width() > room.width() || wanted.height() > room.height()) {
        window->resize(wanted.boundedTo(room));
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
}
