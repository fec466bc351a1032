#pragma once

#include "app/mainentries.h"
#include "authoring/ui/editorhost.h"
#include "core/ui/programend.h"
#include "printing/ui/wordexporter.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class LibrarySearchWindow;
class LockDialog;
class MainWindow;
class RecordingListWindow;
class RecordingWindow;
class Session;

// Shows a window restored when minimised, in front of the others and active.
void bringToFront(QWidget *window);

// Only one window of a kind: the one in slot is brought to the front, or made
// by make and kept in slot first. nullptr when make gives none.
template <class W, class Make> W *showSingle(QPointer<W> &slot, Make make)
{
    if (!slot)
        slot = make();
    if (slot)
        bringToFront(slot);
    return slot.data();
}

// The one owner of the program's windows: the main window and every window
// opened while the program runs. It knows which are open, brings one to the
// front rather than opening a second, and hands each window the interfaces
// through which it reaches the windows of other areas. Every end of the
// program and the lock go through it.
class ProgramWindows : public EditorHost, public EditorLinks, public WordExporter, public ProgramEnd
{
public:
    explicit ProgramWindows(Session &session);
    ~ProgramWindows() override;
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

    Session &session() const { return m_session; }

    // The main window, made at the first call; show() is the caller's.
    MainWindow &mainWindow();
    bool hasMainWindow() const { return m_main != nullptr; }

    // The window of a navigation entry made for parent; nullptr when the
    // entry has none or its window cannot open (the reason has been shown).
    QWidget *makeEntryWindow(Entry entry, QWidget *parent);
    bool hasEntryWindow(Entry entry) const;
    // Shows the window of a floating or modal entry as its kind says.
    void showEntryWindow(Entry entry);
    QWidget *floatingWindow(Entry entry) const { return m_floating.value(entry); }
    // Tests put another window behind an entry; an empty maker leaves the
    // entry without a window.
    using WindowMaker = std::function<QWidget *(QWidget *parent)>;
    void replaceEntryWindow(Entry entry, WindowMaker maker);

    QWidget *makeHomePage(QWidget *parent);
    QWidget *makeTranscriptQueryPage(QWidget *parent);
    // The update window of the login window's version label.
    QWidget *makeUpdateWindow(QWidget *parent);

    TranscriptEditor *openEditor(const EditorRequest &request) override;
    TranscriptEditor *openedEditor() const override;
    bool closeEditor() override;

    void openLawSearch(TranscriptEditor &editor) override;
    void openRecording(TranscriptEditor &editor, const QString &transcriptNo) override;
    WordExporter *wordExporter() override { return this; }

    void exportWord(QWidget *parent, const PreviewSource &source, std::function<void(bool)> busy) override;

    // The question every end of the program goes through: the editor and
    // then every other open window is closed as its own close does; one
    // refusal keeps everything running. Then the program ends.
    bool requestEnd(QWidget *asking) override;
    bool closeOtherWindows(QWidget *asking) override;

    // "系统锁定": every window of the program is hidden while the lock window
    // waits for the password, and shown again as it was once it is typed.
    void lockProgram();
    LockDialog *lockWindow() const;
    bool isLocked() const { return lockWindow() != nullptr; }

    // The recordings of a transcript in the one recording list; nullptr when
    // they cannot be read (the reason has been shown).
    RecordingListWindow *openRecordingList(const QString &transcriptNo);

    LibrarySearchWindow *openedLawSearch() const;
    RecordingWindow *openedRecording() const;
    RecordingListWindow *openedRecordingList() const;

private:
    Session &m_session;
    std::unique_ptr<MainWindow> m_main;
    QHash<Entry, WindowMaker> m_replaced;
    QHash<Entry, QPointer<QWidget>> m_floating;
    QPointer<TranscriptEditor> m_editor;
    QPointer<LibrarySearchWindow> m_lawSearch;
    QPointer<RecordingWindow> m_recording;
    QPointer<RecordingListWindow> m_recordingList;
    QPointer<LockDialog> m_lock;
    QList<QPointer<QWidget>> m_hiddenByLock;
    QHash<QWidget *, QByteArray> m_geometryBeforeLock;
    QPointer<QWidget> m_activeBeforeLock;
    bool m_closing = false;
};
