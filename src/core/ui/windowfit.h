#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <functional>

class QScreen;
class QWidget;

// The part of a screen that windows may take: the desktop's work area (the
// screen less its task bar). Tests install a provider that adds a task bar
// to a platform that has none; an empty provider restores the default.
QRect workArea(const QScreen *screen);
void setWorkAreaProvider(std::function<QRect(const QScreen *)> provider);

// The title bar and borders the desktop puts round a top-level window, in
// device-independent pixels (those of the common desktop at any scaling).
QMargins windowFrameAllowance();

// Gives a top-level window its wanted size where that fits the work area of
// its screen with the frame; on a smaller work area the window is shown
// maximised, so that it takes the whole work area and no more.
void fitWindowToScreen(QWidget *window, const QSize &wanted);

// Centres a top-level window that has not placed itself over the window of
// owner, within the work area, as dialogs are placed; a maximised window
// keeps its place.
void placeOverOwner(QWidget *window, const QWidget *owner);
