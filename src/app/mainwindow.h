#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "app/mainentries.h"

class BackgroundPicture;
class ProgramWindows;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class Session;

// Form TfrmMainNew (Qindral)
// The main window: the unit's name as title, the navigation column, the lock,
// password and help buttons and the page area where page windows are docked.
// Closing it ends the program. Its windows come from, and belong to, the
// program's windows.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    MainWindow(Session &session, ProgramWindows &windows, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Opens the window of a navigation entry as its entry says: docked pages
    // once per run, floating windows once while alive, modal windows anew.
    // Nothing happens for an entry without a window.
    void openEntry(Entry entry);
    // The logo's docked page "首页".
    void openHomePage();

    // The docked page of an entry, nullptr when not created yet.
    QWidget *dockedPage(Entry entry) const { return m_pages.value(entry); }
    QWidget *homePage() const { return m_homePage; }
    QWidget *currentPage() const;
    QString tabCaption() const;
    BackgroundPicture *background() const { return m_background; }
    // The button of an entry or of a group header, by its caption.
    QToolButton *entryButton(const QString &caption) const { return m_buttons.value(caption); }
    QToolButton *entryButton(Entry entry) const { return m_buttons.value(mainEntry(entry).caption); }

public Q_SLOTS:
    void lockProgram();
    void changePassword();
    void openHelp();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildNavigation();
    QWidget *buildTitle();
    QWidget *buildPageArea();
    void toggleGroup(const QString &group);
    void setGroupShown(const QString &group, bool shown);
    void dock(QWidget *page, const QString &pageName);

    Session &m_session;
    ProgramWindows &m_windows;
    QHash<QString, QToolButton *> m_buttons;           // entries by caption
    QHash<QString, QList<QToolButton *>> m_groupItems; // entries by group
    QHash<QString, bool> m_groupShown;
    QHash<Entry, QPointer<QWidget>> m_pages;
    QPointer<QWidget> m_homePage;
    QTabBar *m_tab = nullptr;
    QStackedWidget *m_stack = nullptr;
    BackgroundPicture *m_background = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_userLabel = nullptr;
    QToolButton *m_logoButton = nullptr;
    QToolButton *m_lockButton = nullptr;
    QToolButton *m_passwordButton = nullptr;
    QToolButton *m_helpButton = nullptr;
};
