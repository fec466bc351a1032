#pragma once

#include <QList>
#include <QString>
#include <QStyle>

class ProgramWindows;
class QWidget;

// The entries of the main window's navigation column, in display order.
enum class Entry {
    Editor,
    TranscriptQuery,
    BlankTranscript,
    CheckCodes,
    DocumentRequest,
    DocumentQuery,
    LawSearch,
    CaseGuidance,
    UnitInfo,
    Users,
    DataManagement,
    Dictionaries,
    LawLibrary,
    Templates,
};

// How the main window shows an entry's window: a docked page is created once
// and reparented into the page area; a floating window is created when no
// instance is alive (a window that frees itself when closed sets
// Qt::WA_DeleteOnClose); a modal window is created anew every time, shown
// application-modal and deleted when closed.
enum class OpenKind { Floating, Docked, Modal };

// Makes the window of an entry for parent; nullptr when it cannot open (the
// reason has been shown).
using EntryWindowMaker = QWidget *(*)(ProgramWindows &windows, QWidget *parent);

struct MainEntry
{
    Entry entry;
    QString caption; // button text
    QString group;   // "笔录管理", "文书管理", "系统管理", or empty for a single button
    OpenKind kind;
    QString pageName;   // tab caption of a docked page
    QString objectName; // of the button
    QString windowName; // the window class, for the reader
    QStyle::StandardPixmap icon;
    EntryWindowMaker make;
};

// The navigation entries in display order, one for each value of Entry.
const QList<MainEntry> &mainEntries();
const MainEntry &mainEntry(Entry entry);

// The tab caption of the home page that the logo opens.
inline QString homePageCaption()
{
    return QStringLiteral("首页");
}

// Point size of the main window's title: 24, or 22 when the unit name is
// longer than 40 bytes in GBK.
int titlePointSize(const QString &unitName);
