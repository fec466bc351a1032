/*
 * Tests how ProgramWindows opens the program's windows: by the table of entries, by the main
 * window's buttons and by requests of the editor. Each test starts logged in with a fresh
 * ProgramWindows and asks it, or the main window it holds, for a window, then checks which one
 * came up, how it is shown and where it lies. Floating and modal windows are closed and their
 * deferred deletion sent by hand before the next is opened, so that a leftover is not taken for
 * the new one.
 */
#include "loginwindowfixture.h"

#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "authoring/ui/transcripteditor.h"
#include "core/login.h"
#include "core/ui/windowfit.h"
#include "library/ui/librarysearchwindow.h"
#include "subjects/ui/recordingwindow.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Logs in before ProgramWindows is made on the session, and destroys it before the base class
// takes the session down. Tests get the main window by reference from m_windows, so it must not be
// used after the reset.
class ProgramWindowsTest : public LoginFixture
{
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        ASSERT_EQ(Login::authenticate(*m_session, u"admin"_s, u"907318"_s), Login::Fault::None);
        m_windows = std::make_unique<ProgramWindows>(*m_session);
    }
    void TearDown() override
    {
        m_windows.reset();
        LoginFixture::TearDown();
    }

    // Returns the first visible application-modal window, or null. With two of them open the
    // choice would depend on Qt's order of the top-level widgets, so a test closes each one before
    // it opens the next.
    static QWidget *visibleModal()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowModality() == Qt::ApplicationModal)
                return w;
        return nullptr;
    }

    std::unique_ptr<ProgramWindows> m_windows;
};

// Each entry of the table is the one of its own value, has a window, and
// its button, enabled, opens that window as the entry says.
TEST_F(ProgramWindowsTest, EveryEntryHasAWindowAndAnEnabledButton)
{
    MainWindow &main = m_windows->mainWindow();
    main.show();
    // Holds as long as the values of Entry run from 0 without a gap and Templates is the last. A
    // value added after Templates needs a row in the table and a change here.
    ASSERT_EQ(mainEntries().size(), int(Entry::Templates) + 1);
    for (const MainEntry &e : mainEntries()) {
        const std::string name = e.caption.toStdString();
        // Compares addresses, not contents: the lookup must return the very row of the table. Two
        // rows in the wrong order would make it return a neighbour and fail here.
        EXPECT_EQ(&mainEntry(e.entry), &e) << name;
        EXPECT_NE(e.make, nullptr) << name;
        EXPECT_TRUE(m_windows->hasEntryWindow(e.entry)) << name;
        QToolButton *b = main.entryButton(e.entry);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), e.caption);
        EXPECT_EQ(b->objectName(), e.objectName);
        EXPECT_TRUE(b->isEnabled()) << name;
        // The tooltip tells the user that a function is not provided yet, so no entry with a
        // window may carry it.
        EXPECT_NE(b->toolTip(), u"尚未提供"_s) << name;

        // Entries of a group have their buttons hidden until the group is opened, so its button is
        // clicked first, as a user would do. The test then insists that this was enough.
        if (!b->isVisible())
            QTest::mouseClick(main.entryButton(e.group), Qt::LeftButton);
        ASSERT_TRUE(b->isVisible()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        switch (e.kind) {
        case OpenKind::Docked:
            // A docked page lives inside the main window and is not closed here; the next docked
            // entry simply has to become the current page in its place.
            ASSERT_NE(main.dockedPage(e.entry), nullptr) << name;
            EXPECT_EQ(main.currentPage(), main.dockedPage(e.entry)) << name;
            EXPECT_EQ(main.tabCaption(), e.pageName);
            EXPECT_EQ(main.dockedPage(e.entry)->objectName(), e.windowName) << name;
            break;
        case OpenKind::Floating: {
            QPointer<QWidget> w = m_windows->floatingWindow(e.entry);
            ASSERT_TRUE(w) << name;
            // isWindow tells a window of its own from a page placed inside another widget.
            EXPECT_TRUE(w->isVisible() && w->isWindow()) << name;
            EXPECT_EQ(w->objectName(), e.windowName) << name;
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            break;
        }
        case OpenKind::Modal: {
            QPointer<QWidget> w = visibleModal();
            ASSERT_TRUE(w) << name;
            EXPECT_EQ(w->objectName(), e.windowName) << name;
            // Closed before the loop goes on, or visibleModal could return this window for the
            // next modal entry.
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(w) << name; // modal windows are made anew each time
            break;
        }
        }
    }
}

// The editor of the entry and of every other request is one window: asked
// again it comes to the front as it is, and it is freed when closed.
TEST_F(ProgramWindowsTest, OneEditorAtATime)
{
    MainWindow &main = m_windows->mainWindow();
    main.show();
    EXPECT_EQ(m_windows->openedEditor(), nullptr);
    main.openEntry(Entry::Editor);
    QPointer<TranscriptEditor> first = m_windows->openedEditor();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parentWidget(), &main);
    // The entry's floating window and the opened editor must be the same object, or the editor
    // could be opened twice by two routes.
    EXPECT_EQ(m_windows->floatingWindow(Entry::Editor), first.data());

    first->showMinimized();
    // The request names another transcript and another mode on purpose: the open editor must be
    // returned and restored, with the request itself left aside, so that work in it is not
    // replaced.
    EXPECT_EQ(m_windows->openEditor(EditorRequest{u"1"_s, EditorRequest::Mode::Correct}), first.data());
    EXPECT_FALSE(first->isMinimized());
    EXPECT_EQ(first->mode(), EditorRequest::Mode::New); // not reloaded
    main.openEntry(Entry::Editor);
    // Counts across the whole application, so an editor made beside the one ProgramWindows knows
    // of would be found too.
    int editors = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        editors += qobject_cast<TranscriptEditor *>(w) ? 1 : 0;
    EXPECT_EQ(editors, 1);

    // True means that no editor stands in the way any more, which is why the call further down,
    // with none open, must return true as well.
    EXPECT_TRUE(m_windows->closeEditor());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(m_windows->openedEditor(), nullptr);
    EXPECT_TRUE(m_windows->closeEditor()); // none open
}

// The small windows of the entries open over the main window, not in a
// corner of the screen where the desktop's placement would put them.
TEST_F(ProgramWindowsTest, EntryWindowsOpenCentredOverTheMainWindow)
{
    MainWindow &main = m_windows->mainWindow();
    main.show();
    // A maximised window does not take on the geometry set next, so that state is left first.
    main.setWindowState(Qt::WindowNoState);
    main.setGeometry(60, 40, 700, 500);
    QCoreApplication::processEvents();
    const QPoint centre = main.frameGeometry().center();
    for (const Entry entry : {Entry::BlankTranscript, Entry::Dictionaries, Entry::UnitInfo}) {
        const std::string name = mainEntry(entry).caption.toStdString();
        main.openEntry(entry);
        QPointer<QWidget> w =
            mainEntry(entry).kind == OpenKind::Floating ? m_windows->floatingWindow(entry) : visibleModal();
        ASSERT_TRUE(w) << name;
        QCoreApplication::processEvents();
        // pos() is the corner of the frame but size() leaves the frame out, so the margins are
        // added to get the outer size. With margins of 8, 31, 8 and 8 a window of 400x300 counts
        // as 416x339.
        const QRect frame(w->pos(), w->size().grownBy(windowFrameAllowance()));
        // The distance is the sum of both offsets, which leaves room for rounding: 2 across and 2
        // down passes, 3 and 2 does not.
        EXPECT_LE((frame.center() - centre).manhattanLength(), 4)
            << name << " at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The windows the editor opens (the law search, the recording) open over it,
// within the work area.
TEST_F(ProgramWindowsTest, WindowsOfTheEditorOpenCentredOverIt)
{
    // A fixed work area makes the result independent of the screen the tests run on. The provider
    // is shared by the whole process, so it is taken back at the end of the test.
    setWorkAreaProvider([](const QScreen *) { return QRect(0, 0, 1366, 728); });
    MainWindow &main = m_windows->mainWindow();
    main.show();
    TranscriptEditor *editor = m_windows->openEditor(EditorRequest{});
    ASSERT_NE(editor, nullptr);
    editor->setWindowState(Qt::WindowNoState);
    editor->setGeometry(60, 40, 1200, 640);
    QCoreApplication::processEvents();
    const QPoint centre = editor->frameGeometry().center();
    m_windows->openLawSearch(*editor);
    m_windows->openRecording(*editor, u"320100202612150001"_s);
    for (QWidget *w :
         {static_cast<QWidget *>(m_windows->openedLawSearch()), static_cast<QWidget *>(m_windows->openedRecording())}) {
        ASSERT_NE(w, nullptr);
        const QRect frame(w->pos(), w->size().grownBy(windowFrameAllowance()));
        EXPECT_LE((frame.center() - centre).manhattanLength(), 4)
            << w->objectName().toStdString() << " at " << frame.x() << "," << frame.y();
        // The frame, not just the content, has to lie inside, so the title bar stays within reach.
        EXPECT_TRUE(QRect(0, 0, 1366, 728).contains(frame)) << w->objectName().toStdString();
    }
    m_windows->openedRecording()->close();
    setWorkAreaProvider({});
}

} // namespace
