#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class BackgroundPicture;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class Session;

// Form TfrmMainNew (Qindral)
// The main window: the unit's name as title, the navigation column, the lock,
// password and help buttons and the page area where page windows are docked.
// Closing it ends the program.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(Session &session, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Opens the window of a navigation entry (or the home page) as its entry
    // says: docked pages once per run, floating windows once while alive,
    // modal windows anew. Nothing happens for an entry without a window.
    void openEntry(const QString &caption);

    // The docked page of a caption, nullptr when not created yet.
    QWidget *dockedPage(const QString &caption) const { return m_pages.value(caption); }
    // The floating window of a caption while it is alive.
    QWidget *floatingWindow(const QString &caption) const { return m_floating.value(caption); }
    QWidget *currentPage() const;
    QString tabCaption() const;
    BackgroundPicture *background() const { return m_background; }
    QToolButton *entryButton(const QString &caption) const { return m_buttons.value(caption); }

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
    void dock(const QString &caption, const QString &pageName);

    Session &m_session;
    QHash<QString, QToolButton *> m_buttons;           // entries by caption
    QHash<QString, QList<QToolButton *>> m_groupItems; // entries by group
    QHash<QString, bool> m_groupShown;
    QHash<QString, QPointer<QWidget>> m_pages;
    QHash<QString, QPointer<QWidget>> m_floating;
    QTabBar *m_tab = nullptr;
    QStackedWidget *m_stack = nullptr;
    BackgroundPicture *m_background = nullptr;
    QLabel *m_titleLabel = nullptr;
    QToolButton *m_logoButton = nullptr;
    QToolButton *m_lockButton = nullptr;
    QToolButton *m_passwordButton = nullptr;
    QToolButton *m_helpButton = nullptr;
};
