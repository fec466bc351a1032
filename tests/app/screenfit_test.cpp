// Every window of the program on a 1366×768 screen less a 40-pixel task bar,
// at 100 % and at 125 % scaling.
//
// The offscreen platform takes its screen size from a configuration file at
// start-up and the scaling from QT_SCALE_FACTOR, so the check runs in a child
// process of this test program started for each scaling.
#include "loginwindowfixture.h"
#include "offscreenchild.h"

#include "admin/ui/datamanagementdialog.h"
#include "admin/ui/unitinfodialog.h"
#include "admin/ui/updatedialog.h"
#include "admin/ui/usermanagementdialog.h"
#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "authoring/ui/contentviewdialog.h"
#include "authoring/ui/lockpassworddialog.h"
#include "authoring/ui/transcripteditor.h"
#include "core/login.h"
#include "core/ui/changepassworddialog.h"
#include "core/ui/lockdialog.h"
#include "core/ui/logindialog.h"
#include "core/ui/windowfit.h"
#include "documents/ui/documentnamedialog.h"
#include "documents/ui/documenttemplatedialog.h"
#include "documents/ui/documentwindow.h"
#include "library/ui/caseguidancedialog.h"
#include "library/ui/dictionarydialog.h"
#include "library/ui/lawlibrarydialog.h"
#include "library/ui/librarysearchwindow.h"
#include "library/ui/talktemplatedialog.h"
#include "printing/printstyle.h"
#include "printing/ui/blankformpreviewdialog.h"
#include "printing/ui/blanktranscriptwindow.h"
#include "printing/ui/printpreviewdialog.h"
#include "printing/ui/printstyledialog.h"
#include "subjects/ui/burnsettingsdialog.h"
#include "subjects/ui/personpickerdialog.h"
#include "subjects/ui/personregisterdialog.h"
#include "subjects/ui/recordinglistwindow.h"
#include "subjects/ui/recordingwindow.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QScreen>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize kScreen(1366, 768); // device pixels
constexpr int kTaskBar = 40;        // device pixels, at the bottom
// A title bar and resize borders as a desktop adds them round a window, in
// device-independent pixels.
constexpr QMargins kFrame(8, 31, 8, 8);

// The offscreen platform has no task bar: its work area is the whole screen.
QRect workAreaWithTaskBar(const QScreen *screen)
{
    const QRect g = screen->geometry();
    return QRect(g.topLeft(), QSize(g.width(), g.height() - qRound(kTaskBar / screen->devicePixelRatio())));
}

// A window of the program and the commands that must be on the screen.
struct Window
{
    QString name;
    std::function<QWidget *()> open;
    QStringList commands; // object names of buttons; all other buttons are checked too
};

class ScreenFitOnScreen : public LoginFixture
{
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        ASSERT_EQ(Login::authenticate(*m_session, u"admin"_s, u"907318"_s), Login::Fault::None);
        setWorkAreaProvider(workAreaWithTaskBar);
        ASSERT_TRUE(loadPrintStyle(m_home, u"谈话笔录"_s, m_style));
    }

    void TearDown() override
    {
        setWorkAreaProvider({});
        LoginFixture::TearDown();
    }

    void check(QWidget *w, const Window &window)
    {
        const std::string name = window.name.toStdString();
        QApplication::processEvents();
        const QRect area = workAreaWithTaskBar(w->screen());
        const QSize room = area.size().shrunkBy(kFrame);
        const QSize minimum = w->minimumSize().expandedTo(w->minimumSizeHint());
        EXPECT_TRUE(minimum.width() <= room.width() && minimum.height() <= room.height())
            << name << ": minimum " << minimum.width() << "x" << minimum.height() << ", room " << room.width() << "x"
            << room.height();
        // A maximised window takes the work area whatever its size.
        if (!(w->windowState() & Qt::WindowMaximized)) {
            EXPECT_TRUE(w->width() <= room.width() && w->height() <= room.height())
                << name << ": size " << w->width() << "x" << w->height() << ", room " << room.width() << "x"
                << room.height();
        }

        // Placed at the top left of the work area and no larger than it, every
        // command shows whole within the area.
        w->setWindowState(Qt::WindowNoState);
        w->move(area.topLeft());
        w->resize(w->size().boundedTo(room));
        QApplication::processEvents();
        const QRect visible = QRect(QPoint(0, 0), room);
        for (const QString &command : window.commands) {
            auto *b = w->findChild<QAbstractButton *>(command);
            ASSERT_NE(b, nullptr) << name << ": " << command.toStdString();
            EXPECT_TRUE(b->isVisibleTo(w)) << name << ": " << command.toStdString();
        }
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            if (!b->isVisibleTo(w) || b->window() != w || insideScrollArea(b, w))
                continue;
            const QRect at(b->mapTo(w, QPoint(0, 0)), b->size());
            const std::string label = (b->objectName().isEmpty() ? b->text() : b->objectName()).toStdString();
            EXPECT_TRUE(visible.contains(at)) << name << ": " << label << " at " << at.x() << "," << at.y() << " "
                                              << at.width() << "x" << at.height();
            EXPECT_EQ(b->visibleRegion().boundingRect(), b->rect()) << name << ": " << label << " is cut";
        }
    }

    static bool insideScrollArea(QWidget *b, QWidget *window)
    {
        for (QWidget *p = b->parentWidget(); p && p != window; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea *>(p))
                return true;
        return false;
    }

    void checkAll(const QList<Window> &windows)
    {
        for (const Window &window : windows) {
            std::unique_ptr<QWidget> w(window.open());
            ASSERT_NE(w, nullptr) << window.name.toStdString();
            w->show();
            check(w.get(), window);
            w->close();
        }
    }

    PrintStyle m_style;
};

// Run by EveryWindowFitsThe1366x768ScreenAt100And125Percent in a child
// process with the screen configured.
TEST_F(ScreenFitOnScreen, DISABLED_EveryWindowFitsTheWorkArea)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_EQ((QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize(), kScreen);
    ASSERT_EQ(kFrame, windowFrameAllowance());

    Session &s = *m_session;
    ProgramWindows programWindows(s);
    const QList<Window> windows{
        {u"login"_s, [&] { return new LoginDialog(s); }, {}},
        {u"lock"_s, [&] { return new LockDialog(s, programWindows); }, {}},
        {u"password"_s, [&] { return new ChangePasswordDialog(s); }, {}},
        {u"main window"_s, [&] { return new MainWindow(s, programWindows); }, {}},
        {u"editor"_s,
         [&] {
             auto *e = new TranscriptEditor(s, EditorRequest{});
             e->fitToScreen();
             return e;
         },
         {u"btnSave"_s, u"btnPrint"_s}},
        {u"lock password"_s, [] { return new LockPasswordDialog(u"请输入6位(英文+数字)加密密码。"_s); }, {}},
        {u"content"_s, [&] { return new ContentViewDialog(s, QString()); }, {}},
        {u"persons register"_s, [&] { return new PersonRegisterDialog(s); }, {}},
        {u"person picker"_s, [&] { return new PersonPickerDialog(s); }, {}},
        {u"recording"_s, [&] { return new RecordingWindow(s, {}, {}); }, {u"btnRecord2"_s, u"btnExit"_s}},
        {u"dictionary"_s, [&] { return KeyListDialog::create<DictionaryDialog>(s); }, {}},
        {u"law library"_s, [&] { return KeyListDialog::create<LawLibraryDialog>(s); }, {}},
        {u"case guidance"_s, [&] { return KeyListDialog::create<CaseGuidanceDialog>(s); }, {}},
        {u"talk templates"_s, [&] { return KeyListDialog::create<TalkTemplateDialog>(s); }, {}},
        {u"user management"_s, [&] { return new UserManagementDialog(s); }, {}},
        {u"unit information"_s, [&] { return new UnitInfoDialog(s, programWindows); }, {u"btnSave"_s}},
        {u"data management"_s, [&] { return new DataManagementDialog(s, programWindows); }, {}},
        {u"update"_s, [&] { return new UpdateDialog(s); }, {}},
        {u"blank transcript"_s, [&] { return new BlankTranscriptWindow(s); }, {}},
        {u"blank preview"_s, [&] { return new BlankFormPreviewDialog(s, u"谈话笔录"_s, 1); }, {}},
        {u"preview"_s,
         [&] {
             PreviewSource source;
             source.blank = true;
             source.kind = u"谈话笔录"_s;
             return new PrintPreviewDialog(s, source);
         },
         {}},
        {u"print style"_s, [&] { return new PrintStyleDialog(m_home, m_style); }, {}},
        {u"recording list"_s,
         [&] {
             auto *w = new RecordingListWindow(s);
             w->showTranscript(u"320100202612150001"_s);
             return w;
         },
         {u"btnBurn"_s, u"btnBrowse"_s, u"btnBurnSettings"_s, u"btnExit"_s}},
        {u"burn settings"_s, [&] { return new BurnSettingsDialog(s); }, {u"btnBrowse"_s, u"btnSave"_s, u"btnExit"_s}},
        {u"document"_s, [&] { return new DocumentWindow(s); }, {}},
        {u"document name"_s, [] { return new DocumentNameDialog(u"立案决定书.docx"_s, {}, {}); }, {}},
        {u"document templates"_s, [&] { return KeyListDialog::create<DocumentTemplateDialog>(s); }, {}},
        {u"law search on top"_s,
         [&] { return new LibrarySearchWindow(s, LibrarySearchWindow::Kind::LawsOnTop); },
         {u"btnSearch"_s}},
    };
    checkAll(windows);

    // The main window with each of its pages.
    MainWindow &window = programWindows.mainWindow();
    window.show();
    for (const MainEntry &entry : mainEntries()) {
        if (entry.kind != OpenKind::Docked)
            continue;
        QToolButton *b = window.entryButton(entry.caption);
        if (!b->isVisible() && !entry.group.isEmpty())
            window.entryButton(entry.group)->click();
        b->click();
        check(&window, Window{u"main window, "_s + entry.caption, {}, {}});
    }
}

TEST(ScreenFit, EveryWindowFitsThe1366x768ScreenAt100And125Percent)
{
    for (const QString &scale : {u"1"_s, u"1.25"_s}) {
        const ChildRun run = runOnOffscreenScreen(u"ScreenFitOnScreen.*"_s, kScreen, scale);
        ASSERT_TRUE(run.finished) << scale.toStdString();
        EXPECT_EQ(run.exitCode, 0) << "scale " << scale.toStdString() << "\n" << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(u"[  PASSED  ] 1 test."_s)) << run.output.toStdString();
    }
}

} // namespace
