#pragma once

#include <QString>

#include <functional>

// Opens a file or folder with the desktop's default program. Tests install a
// handler that records the path instead.
bool openWithDefaultProgram(const QString &path);
// The same for a command of the user: when no program opens the path, the
// user is told so in a message box instead of nothing happening.
bool openForUser(const QString &path);
// An empty handler restores the default (QDesktopServices::openUrl).
void setShellOpenHandler(std::function<bool(const QString &)> handler);
