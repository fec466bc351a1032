#include "app/programwindows.h"

#include "admin/ui/updatedialog.h"
#include "app/homepage.h"
#include "app/mainwindow.h"
#include "authoring/ui/contentviewdialog.h"
#include "authoring/ui/headerpane.h"
#include "authoring/ui/transcripteditor.h"
#include "core/clock.h"
#include "core/session.h"
#include "core/ui/lockdialog.h"
#include "core/ui/programexit.h"
#include "core/ui/shellopen.h"
#include "core/ui/windowfit.h"
#include "library/ui/librarysearchwindow.h"
#include "office/ui/wordexportflow.h"
#include "printing/ui/printpreviewdialog.h"
#include "records/ui/transcriptquerypage.h"
#include "subjects/ui/recordinglistwindow.h"
#include "subjects/ui/recordingwindow.h"

#include <QApplication>
#include <QDir>
#include <QScopedValueRollback>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

RecordingNameParts namePartsOf(const TranscriptEditor &editor)
{
    const Transcript shown = editor.header()->transcript();
    return {shown.title, shown.subject.name, shown.count};
}

} // namespace

void bringToFront(QWidget *window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

ProgramWindows::ProgramWindows(Session &session) : m_session(session) {}

ProgramWindows::~ProgramWindows()
{
    // Top-level windows of their own go with the program; the windows that
    // belong to the main window go with it.
    for (const QPointer<QWidget> &w : std::as_const(m_floating))
        delete w.data();
    delete m_editor.data();
    delete m_recording.data();
    delete m_lock.data();
    m_main.reset();
}

MainWindow &ProgramWindows::mainWindow()
{
    if (!m_main)
        m_main = std::make_unique<MainWindow>(m_session, *this);
    return *m_main;
}

QWidget *ProgramWindows::makeEntryWindow(Entry entry, QWidget *parent)
{
    if (m_replaced.contains(entry)) {
        const WindowMaker &maker = m_replaced[entry];
        return maker ? maker(parent) : nullptr;
    }
    return mainEntry(entry).make(*this, parent);
}

bool ProgramWindows::hasEntryWindow(Entry entry) const
{
    return !m_replaced.contains(entry) || bool(m_replaced.value(entry));
}

void ProgramWindows::replaceEntryWindow(Entry entry, WindowMaker maker)
{
    m_replaced.insert(entry, std::move(maker));
}

void ProgramWindows::showEntryWindow(Entry entry)
{
    QWidget *owner = m_main.get();
    switch (mainEntry(entry).kind) {
    case OpenKind::Docked:
        return;
    case OpenKind::Floating:
        showSingle(m_floating[entry], [&]() -> QWidget * {
            QWidget *w = makeEntryWindow(entry, owner);
            if (w) {
                w->setWindowFlag(Qt::Window, true);
                placeOverOwner(w, owner);
            }
            return w;
        });
        return;
    case OpenKind::Modal: {
        QWidget *w = makeEntryWindow(entry, owner);
        if (!w)
            return;
        w->setWindowFlag(Qt::Window, true);
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        w->setWindowModality(Qt::ApplicationModal);
        placeOverOwner(w, owner);
        w->show();
        return;
    }
    }
}

QWidget *ProgramWindows::makeHomePage(QWidget *parent)
{
    return new HomePage(m_session, parent);
}

QWidget *ProgramWindows::makeTranscriptQueryPage(QWidget *parent)
{
    auto *page = new TranscriptQueryPage(m_session, *this, parent);
    QObject::connect(page, &TranscriptQueryPage::blankTranscriptRequested, page,
                     [this] { showEntryWindow(Entry::BlankTranscript); });
    QObject::connect(page, &TranscriptQueryPage::contentRequested, page, [this, page](const QString &id) {
        auto *viewer = new ContentViewDialog(m_session, id, page); // frees itself when closed
        viewer->exec();
    });
    QObject::connect(page, &TranscriptQueryPage::folderRequested, page, [](const QString &folder) {
        QDir().mkpath(folder);
        openForUser(folder);
    });
    QObject::connect(page, &TranscriptQueryPage::recordingsRequested, page,
                     [this](const QString &, const QString &transcriptNo) { openRecordingList(transcriptNo); });
    return page;
}

QWidget *ProgramWindows::makeUpdateWindow(QWidget *parent)
{
    return new UpdateDialog(m_session, {}, parent);
}

TranscriptEditor *ProgramWindows::openEditor(const EditorRequest &request)
{
    return showSingle(m_editor, [&] {
        auto *w = new TranscriptEditor(m_session, request, this, m_main.get());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->fitToScreen();
        return w;
    });
}

TranscriptEditor *ProgramWindows::openedEditor() const
{
    return m_editor.data();
}

LibrarySearchWindow *ProgramWindows::openedLawSearch() const
{
    return m_lawSearch.data();
}

RecordingWindow *ProgramWindows::openedRecording() const
{
    return m_recording.data();
}

RecordingListWindow *ProgramWindows::openedRecordingList() const
{
    return m_recordingList.data();
}

bool ProgramWindows::closeEditor()
{
    return !m_editor || m_editor->close();
}

void ProgramWindows::openLawSearch(TranscriptEditor &editor)
{
    LibrarySearchWindow *w = showSingle(m_lawSearch, [&] {
        auto *search = new LibrarySearchWindow(m_session, LibrarySearchWindow::Kind::LawsOnTop, &editor);
        placeOverOwner(search, &editor);
        return search;
    });
    w->focusSearchBox();
}

void ProgramWindows::openRecording(TranscriptEditor &editor, const QString &transcriptNo)
{
    showSingle(m_recording, [&] {
        // The window reads the editor's names each time it names a file; the
        // last values read stay in use once the editor is closed.
        auto last = std::make_shared<RecordingNameParts>(namePartsOf(editor));
        QPointer<TranscriptEditor> source(&editor);
        auto *w = new RecordingWindow(m_session, RecordingTarget{transcriptNo, last->transcriptName}, [source, last] {
            if (source)
                *last = namePartsOf(*source);
            return *last;
        });
        w->setAttribute(Qt::WA_DeleteOnClose);
        placeOverOwner(w, &editor);
        return w;
    });
}

void ProgramWindows::exportWord(QWidget *parent, const PreviewSource &source, std::function<void(bool)> busy)
{
    if (!source.blank) {
        WordExportFlow::run(parent, m_session, source.transcript,
                            WordExportFlow::proposedPath(m_session, WordExportFlow::baseName(source.transcript)), busy);
        return;
    }
    // The blank form: the kind's template with every transcript placeholder blank.
    Transcript blank;
    blank.category = source.kind;
    const QString name = u"空白笔录"_s + Clock::now().toString(u"yyyyMMddHHmmss"_s);
    WordExportFlow::run(parent, m_session, blank, WordExportFlow::proposedPath(m_session, name), busy);
}

RecordingListWindow *ProgramWindows::openRecordingList(const QString &transcriptNo)
{
    const bool created = !m_recordingList;
    if (created)
        m_recordingList = new RecordingListWindow(m_session, m_main.get());
    if (!m_recordingList->showTranscript(transcriptNo)) {
        if (created)
            delete m_recordingList.data();
        else
            m_recordingList->close();
        return nullptr;
    }
    bringToFront(m_recordingList);
    return m_recordingList;
}

bool ProgramWindows::requestEnd(QWidget *asking)
{
    if (!closeOtherWindows(asking))
        return false;
    endProgram();
    return true;
}

bool ProgramWindows::closeOtherWindows(QWidget *asking)
{
    if (m_closing)
        return false; // a window's question is open already
    const QScopedValueRollback ending(m_closing, true);
    if (!closeEditor())
        return false;
    // Windows the lock hid are open all the same.
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const bool hiddenByLock = m_hiddenByLock.contains(w);
        if (w != m_main.get() && w != asking && w != m_lock && (w->isVisible() || hiddenByLock))
            open << w;
    }
    for (const QPointer<QWidget> &w : std::as_const(open)) {
        if (w && !w->close())
            return false;
    }
    return true;
}

LockDialog *ProgramWindows::lockWindow() const
{
    return m_lock.data();
}

void ProgramWindows::lockProgram()
{
    if (m_lock) {
        bringToFront(m_lock);
        return;
    }
    m_activeBeforeLock = QApplication::activeWindow();
    const QRect around = m_main ? m_main->geometry() : QRect();
    // Without a parent: the lock window stays on the screen (and in the task
    // bar) while every other window is hidden.
    m_lock = new LockDialog(m_session, *this);
    m_lock->setAttribute(Qt::WA_DeleteOnClose, true);
    m_lock->setWindowModality(Qt::ApplicationModal);
    m_lock->adjustSize();
    if (around.isValid())
        m_lock->move(around.center() - m_lock->rect().center());
    QObject::connect(m_lock, &LockDialog::unlocked, m_lock, [this] {
        // Shown again before the lock window goes, so that the program never
        // has no window; the main window first, the others in front of it.
        const QList<QPointer<QWidget>> hidden = std::exchange(m_hiddenByLock, {});
        const QHash<QWidget *, QByteArray> geometry = std::exchange(m_geometryBeforeLock, {});
        // Put back where it was: a window manager may place a window anew
        // when it is shown again, after the show; the place is set once more
        // when it has done so.
        const auto showAgain = [&geometry](QWidget *w) {
            const QByteArray was = geometry.value(w);
            w->restoreGeometry(was);
            w->show();
            QTimer::singleShot(150, w, [w, was] { w->restoreGeometry(was); });
        };
        if (m_main && hidden.contains(m_main.get()))
            showAgain(m_main.get());
        for (const QPointer<QWidget> &w : hidden) {
            if (w && w != m_main.get())
                showAgain(w);
        }
        if (m_activeBeforeLock)
            m_activeBeforeLock->activateWindow();
    });
    m_lock->show();
    m_lock->raise();
    m_lock->activateWindow();
    m_hiddenByLock.clear();
    m_geometryBeforeLock.clear();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != m_lock && w->isVisible()) {
            m_hiddenByLock << w;
            m_geometryBeforeLock.insert(w, w->saveGeometry());
            w->hide();
        }
    }
}
