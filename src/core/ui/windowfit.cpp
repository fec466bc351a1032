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

void placeOverOwner(QWidget *window, const QWidget *owner)
{
    if (!owner || window->testAttribute(Qt::WA_Moved) ||
        (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // The size it will be shown at.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QWidget *over = owner->window();
    QRect frame(QPoint(0, 0), window->size().grownBy(windowFrameAllowance()));
    frame.moveCenter(over->frameGeometry().center());
    const QRect area = workArea(over->screen());
    frame.moveRight(std::min(frame.right(), area.right()));
    frame.moveBottom(std::min(frame.bottom(), area.bottom()));
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    window->move(frame.topLeft());
}
