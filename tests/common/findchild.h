#pragma once

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// A control of a window found by its object name; a missing control fails the
// test (and gives nullptr).
template <class T> T *findControl(const QWidget *window, const QString &name)
{
    T *w = window->findChild<T *>(name);
    EXPECT_NE(w, nullptr) << qPrintable(name);
    return w;
}

// The same, under the short name the window tests use.
template <class T> T *child(const QWidget *window, const QString &name)
{
    return findControl<T>(window, name);
}
template <class T> T *child(const QWidget *window, const char *name)
{
    return findControl<T>(window, QString::fromLatin1(name));
}
