#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class Session;

// The entries of the main window's navigation column and the windows they
// open. Each area hooks its windows in by caption, in registerProgramWindows()
// (core/ui/programwindows.cpp):
//
//     WindowRegistry::add(u"笔录查询"_s, [](Session &session, QWidget *parent) -> QWidget * {
//         return new TranscriptQueryPage(session, parent);
//     });
//
// The main window decides how the window is shown (MainEntry::kind): a docked
// page is created once and reparented into the page area; a floating window is
// created when no instance is alive (set Qt::WA_DeleteOnClose in the window if
// it frees itself when closed); a modal window is created anew every time,
// shown application-modal and deleted when closed.
enum class OpenKind { Floating, Docked, Modal };

struct MainEntry
{
    QString caption; // button text and registry key
    QString group;   // "笔录管理", "文书管理", "系统管理", or empty for a single button
    OpenKind kind;
    QString pageName;   // tab caption of a docked page
    QString objectName; // of the button
    QString windowName; // the window class, for the reader
};

// The navigation entries in display order.
const QList<MainEntry> &mainEntries();
// The entry of a caption, nullptr when there is none.
const MainEntry *findMainEntry(const QString &caption);

// Captions of windows opened from elsewhere than the navigation column.
inline QString homePageCaption()
{
    return QStringLiteral("首页");
} // the logo (docked page "首页")
inline QString updateWindowCaption()
{
    return QStringLiteral("软件更新");
} // the login window's version label

using WindowFactory = std::function<QWidget *(Session &session, QWidget *parent)>;

namespace WindowRegistry {
void add(const QString &caption, WindowFactory factory);
// An empty factory when none is registered.
WindowFactory factory(const QString &caption);
bool contains(const QString &caption);
void remove(const QString &caption);
} // namespace WindowRegistry

// Registers every window the program has. Called once by main() before the
// login window; tests call it or register their own factories.
void registerProgramWindows();

// Point size of the main window's title: 24, or 22 when the unit name is
// longer than 40 bytes in GBK.
int titlePointSize(const QString &unitName);
