/*
 * Tests how the program comes to its end: whoever asks for it, the main window, the lock window,
 * the unit information or the clearing of the data, an open transcript editor must close first,
 * and Cancel to its question stops the end. The fixture logs in, builds ProgramWindows on the
 * session and replaces the end of the program and the login's sleep by recorders, so tests read
 * m_ends and m_waits. Answers are queued in m_messages before the click that needs them; a
 * question with none queued gets OK. Closed windows are freed by deferred deletion, so tests flush
 * it before they judge a QPointer.
 */
#include "keyinput.h"
#include "loginwindowfixture.h"

#include "admin/ui/datamanagementdialog.h"
#include "admin/ui/unitinfodialog.h"
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "authoring/ui/qabodyeditor.h"
#include "authoring/ui/transcripteditor.h"
#include "core/login.h"
#include "core/ui/lockdialog.h"
#include "core/ui/programexit.h"
#include "library/ui/librarysearchwindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Compared character for character and in its place among the messages, so a test tells from it
// both that the editor was asked and when.
const QString kEditorQuestion = u"您确定要退出吗？退出前请确认是否保存数据！"_s;

// The program after the administrator's login: its windows, the main window
// shown, and the end of the program counted instead of done.
class ProgramEndTest : public LoginFixture
{
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        ASSERT_EQ(Login::authenticate(*m_session, u"admin"_s, u"907318"_s), Login::Fault::None);
        // Both hooks capture this and outlive the fixture unless reset, so TearDown has to replace
        // them. They are set before any window exists, so that no window can reach the real end or
        // the real sleep.
        setEndProgramHandler([this] { ++m_ends; });
        Login::setSleeper([this](int ms) { m_waits << ms; });
        m_windows = std::make_unique<ProgramWindows>(*m_session);
        // Borrowed from m_windows: the pointer is dead once TearDown has reset that.
        m_main = &m_windows->mainWindow();
        ASSERT_TRUE(showActive(m_main));
    }
    void TearDown() override
    {
        m_messages.clear(); // closing what is left is answered OK
        // The windows go while the session and both hooks are still there: ProgramWindows was
        // built on the session, and a close on the way out must still find the counting handler.
        m_windows.reset();
        Login::setSleeper({});
        setEndProgramHandler({});
        LoginFixture::TearDown();
    }

    // The editor with words typed into its body.
    TranscriptEditor *editorWithTypedWords()
    {
        m_main->openEntry(Entry::Editor);
        TranscriptEditor *editor = m_windows->openedEditor();
        EXPECT_NE(editor, nullptr);
        // EXPECT_NE only records the failure and runs on, and gtest's ASSERT macros cannot be used
        // in a function that returns a value, so the null case is left by hand. Callers assert on
        // the result.
        if (!editor)
            return nullptr;
        EXPECT_TRUE(showActive(editor));
        editor->body()->setFocus();
        typeText(editor->body(), u"最后几个字"_s);
        EXPECT_TRUE(editor->body()->toPlainText().contains(u"最后几个字"_s));
        // Drops whatever was said while the editor opened, so the texts a test compares later come
        // from its own action alone.
        m_messages.clear();
        return editor;
    }

    // Locks as the user does, by the main window's button, and returns the lock window, or null if
    // none came up. It is made the active window because the tests go on to type and click in it.
    LockDialog *lock()
    {
        QTest::mouseClick(child<QToolButton>(m_main, u"btnLock"_s), Qt::LeftButton);
        LockDialog *w = m_windows->lockWindow();
        if (w)
            QApplication::setActiveWindow(w);
        return w;
    }

    // Qt carries out deleteLater when control returns to an event loop, which a test body does not
    // do, and processEvents leaves such deletions pending. Sending them by hand is what turns the
    // QPointer of a closed window null.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Read back from the database, so it shows what was really recorded and not what the lock
    // window said.
    int failures() { return Login::failuresSinceLastLogin(m_session->database(), u"admin"_s); }

    std::unique_ptr<ProgramWindows> m_windows;
    MainWindow *m_main = nullptr;
    // Stays 0 after a cancelled end and must be exactly 1 after a completed one; 2 would mean that
    // the end was carried out twice.
    int m_ends = 0;
    // The milliseconds asked of the sleeper, in order. An empty list means that no attempt was
    // held up.
    QList<int> m_waits;
};

TEST_F(ProgramEndTest, ClosingTheMainWindowAsksTheOpenEditorAndACancelKeepsBoth)
{
    QPointer<TranscriptEditor> editor = editorWithTypedWords();
    ASSERT_TRUE(editor);

    m_messages.queueAnswer(MsgResult::Cancel);
    // QWidget::close returns false when the close event is refused, which is how the editor's
    // Cancel shows at the main window.
    EXPECT_FALSE(m_main->close());
    EXPECT_EQ(m_messages.texts(), QStringList{kEditorQuestion});
    // Flushed before the checks: an editor already marked for deletion would otherwise still look
    // alive here.
    flushDeletes();
    EXPECT_EQ(m_ends, 0);
    EXPECT_TRUE(m_main->isVisible());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->body()->toPlainText().contains(u"最后几个字"_s));

    // OK: the editor closes first, then the program ends.
    m_messages.clear();
    EXPECT_TRUE(m_main->close());
    EXPECT_EQ(m_messages.texts(), QStringList{kEditorQuestion});
    flushDeletes();
    EXPECT_FALSE(editor);
    EXPECT_EQ(m_ends, 1);
}

TEST_F(ProgramEndTest, EveryOtherOpenWindowIsClosedBeforeTheEnd)
{
    QPointer<TranscriptEditor> editor = editorWithTypedWords();
    ASSERT_TRUE(editor);
    QTest::mouseClick(child<QPushButton>(editor, u"btnLawSearch"_s), Qt::LeftButton);
    QPointer<LibrarySearchWindow> law = m_windows->openedLawSearch();
    ASSERT_TRUE(law);
    ASSERT_TRUE(law->isVisible());
    EXPECT_TRUE(m_main->close());
    // Freed or merely hidden both count as closed, since no deferred deletion has been flushed
    // yet.
    EXPECT_FALSE(law && law->isVisible());
    EXPECT_EQ(m_ends, 1);
}

TEST_F(ProgramEndTest, TheLockWindowsQuitAsksTheEditorToo)
{
    QPointer<TranscriptEditor> editor = editorWithTypedWords();
    ASSERT_TRUE(editor);
    QPointer<LockDialog> w = lock();
    ASSERT_TRUE(w);

    // 退出 with the editor's question cancelled: still locked, nothing ends.
    m_messages.queueAnswer(MsgResult::Cancel);
    // This button brings no question of the lock window itself; the close box further down does,
    // which is why the two expect different texts.
    QTest::mouseClick(child<QPushButton>(w, u"btnExit"_s), Qt::LeftButton);
    EXPECT_EQ(m_messages.texts(), QStringList{kEditorQuestion});
    flushDeletes();
    EXPECT_EQ(m_ends, 0);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());

    // The close box: its own question, then the editor's.
    m_messages.clear();
    // Answers are used up in the order they were queued: OK goes to the lock window's question,
    // Cancel to the editor's.
    m_messages.queueAnswer(MsgResult::Ok);
    m_messages.queueAnswer(MsgResult::Cancel);
    w->close();
    // The parentheses round the list keep its comma from splitting the macro's arguments.
    EXPECT_EQ(m_messages.texts(), (QStringList{u"您确定要退出本系统吗？"_s, kEditorQuestion}));
    flushDeletes();
    EXPECT_EQ(m_ends, 0);
    EXPECT_TRUE(editor);
    EXPECT_TRUE(w && w->isVisible());

    m_messages.clear();
    QTest::mouseClick(child<QPushButton>(w, u"btnExit"_s), Qt::LeftButton);
    EXPECT_EQ(m_messages.texts(), QStringList{kEditorQuestion});
    flushDeletes();
    EXPECT_FALSE(editor);
    EXPECT_EQ(m_ends, 1);
}

TEST_F(ProgramEndTest, SavingUnitInformationEndsOnlyWhenTheEditorHasClosed)
{
    QPointer<TranscriptEditor> editor = editorWithTypedWords();
    ASSERT_TRUE(editor);
    m_windows->showEntryWindow(Entry::UnitInfo);
    // showEntryWindow returns with the dialog still open, so it can be looked up as the active
    // modal widget and clicked from here.
    auto *unit = qobject_cast<UnitInfoDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(unit, nullptr);
    m_messages.queueAnswer(MsgResult::Cancel); // the editor's question
    QTest::mouseClick(child<QPushButton>(unit, u"btnSave"_s), Qt::LeftButton);
    // The saving is reported before the editor is asked, so the Cancel holds back only the end of
    // the program.
    EXPECT_EQ(m_messages.texts(), (QStringList{u"保存成功！系统将关闭，关闭后请重新登录系统!"_s, kEditorQuestion}));
    flushDeletes();
    EXPECT_EQ(m_ends, 0);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(ProgramEndTest, ClearingTheDataWaitsUntilTheEditorHasClosed)
{
    QPointer<TranscriptEditor> editor = editorWithTypedWords();
    ASSERT_TRUE(editor);
    m_windows->showEntryWindow(Entry::DataManagement);
    auto *data = qobject_cast<DataManagementDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(data, nullptr);
    auto *tabs = data->findChild<QTabWidget *>();
    ASSERT_NE(tabs, nullptr);
    QPushButton *clear = nullptr;
    for (QPushButton *b : data->findChildren<QPushButton *>())
        if (b->text() == u"一键清除测试数据"_s)
            clear = b;
    ASSERT_NE(clear, nullptr);
    // Brings the page that holds the button to the front, as a user would have to. isAncestorOf
    // also finds a button nested deeper in the page.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(clear))
            tabs->setCurrentIndex(i);
    // The editor is asked before anything is cleared: its cancel clears nothing.
    m_messages.queueAnswer(MsgResult::Ok);     // 真的要清除吗
    m_messages.queueAnswer(MsgResult::Cancel); // the editor's question
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(m_messages.texts(), (QStringList{u"真的要清除吗，清除后当前数据将会被删除？"_s, kEditorQuestion}));
    flushDeletes();
    EXPECT_EQ(m_ends, 0);
    EXPECT_TRUE(editor);
    EXPECT_TRUE(data->isVisible());

    m_messages.clear();
    QTest::mouseClick(clear, Qt::LeftButton);
    // Same click, no answers queued, so each question gets OK. The order shows the rule:
    // confirmation, the editor's question, and only then the report that the data are cleared.
    EXPECT_EQ(m_messages.texts(), (QStringList{u"真的要清除吗，清除后当前数据将会被删除？"_s, kEditorQuestion,
                                               u"清除成功！系统将关闭，关闭后请重新登录系统!"_s}));
    flushDeletes();
    EXPECT_FALSE(editor);
    EXPECT_EQ(m_ends, 1);
}

// While locked no window of the program shows anything but the lock window,
// minimised or not; the right password brings back each window as it was.
TEST_F(ProgramEndTest, TheLockHidesEveryWindowUntilThePasswordIsTyped)
{
    QPointer<TranscriptEditor> editor = editorWithTypedWords();
    ASSERT_TRUE(editor);
    QTest::mouseClick(child<QPushButton>(editor, u"btnLawSearch"_s), Qt::LeftButton);
    QPointer<LibrarySearchWindow> law = m_windows->openedLawSearch();
    ASSERT_TRUE(law);
    law->hide(); // closed by the user before the lock: it stays so
    // Qt counts a minimised window as visible, so this list also catches windows that were only
    // minimised and could be restored from the task bar.
    const auto shown = [] {
        QList<QWidget *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                out << w;
        return out;
    };

    QPointer<LockDialog> w = lock();
    ASSERT_TRUE(w);
    EXPECT_EQ(shown(), QList<QWidget *>{w.data()});
    w->showMinimized();
    QApplication::processEvents();
    EXPECT_EQ(shown(), QList<QWidget *>{w.data()}); // nothing one click away
    w->showNormal();
    QApplication::setActiveWindow(w);

    QLineEdit *password = child<QLineEdit>(w, u"edtPass"_s);
    // Differs from the right password in the last digit only.
    retype(password, u"907319"_s);
    QTest::mouseClick(child<QPushButton>(w, u"btnOK"_s), Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), u"密码不正确"_s);
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(shown(), QList<QWidget *>{w.data()});

    // Wrong passwords are recorded and slowed down as at the login.
    for (int i = 0; i < 4; ++i) {
        retype(password, u"wrong"_s);
        QTest::mouseClick(child<QPushButton>(w, u"btnOK"_s), Qt::LeftButton);
    }
    // The first wrong password and the four of the loop make 5, none of them delayed. The sixth is
    // the first to wait, 1000 ms, and the attempt after it waits 2000 ms.
    EXPECT_EQ(failures(), 5);
    EXPECT_TRUE(m_waits.isEmpty());
    retype(password, u"wrong"_s);
    QTest::mouseClick(child<QPushButton>(w, u"btnOK"_s), Qt::LeftButton);
    EXPECT_EQ(m_waits, QList<int>{1000});
    EXPECT_EQ(failures(), 6);

    retype(password, u"907318"_s);
    QTest::mouseClick(child<QPushButton>(w, u"btnOK"_s), Qt::LeftButton);
    flushDeletes();
    EXPECT_FALSE(w);
    EXPECT_EQ(m_windows->lockWindow(), nullptr);
    EXPECT_TRUE(m_main->isVisible());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->body()->toPlainText().contains(u"最后几个字"_s));
    ASSERT_TRUE(law);
    // Unlocking must bring back only what was visible at the time of the lock; showing every
    // window again would fail here.
    EXPECT_FALSE(law->isVisible());
    EXPECT_EQ(m_waits, (QList<int>{1000, 2000})); // the right password waited its turn too
    EXPECT_EQ(m_ends, 0);
}

} // namespace
