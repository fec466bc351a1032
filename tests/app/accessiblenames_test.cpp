// Every input box of every window the program opens (the editor and its own
// dialogs aside) carries its caption for a screen reader and for the window
// tests: an accessible name of its own, or a label whose buddy it is.
#include "loginwindowfixture.h"

#include "admin/ui/datamanagementdialog.h"
#include "admin/ui/unitinfodialog.h"
#include "admin/ui/updatedialog.h"
#include "admin/ui/usermanagementdialog.h"
#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "core/login.h"
#include "core/ui/changepassworddialog.h"
#include "core/ui/labelbuddies.h"
#include "core/ui/lockdialog.h"
#include "core/ui/logindialog.h"
#include "core/ui/programexit.h"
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

#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Opens the windows one after another and has check() look for input boxes without a caption.
// Boxes are found by walking the widget tree, so a box added to a listed window later is covered
// without a change here.
class AccessibleNames : public LoginFixture
{
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        ASSERT_EQ(Login::authenticate(*m_session, u"admin"_s, u"907318"_s), Login::Fault::None);
        // Loaded once here for the print style window, which is built from it in the test.
        ASSERT_TRUE(loadPrintStyle(m_home, u"谈话笔录"_s, m_style));
        // As the program does at its start.
        installLabelBuddies(*qApp);
        // The main window closed at the end asks the program to end: the
        // test binary goes on.
        setEndProgramHandler([] {});
    }
    void TearDown() override
    {
        // Replaces the handler set in SetUp, so it does not stay behind for later tests in the
        // same binary.
        setEndProgramHandler({});
        LoginFixture::TearDown();
    }

    // The caption a screen reader reads for a box: its accessible name, or
    // the text of a label whose buddy it is.
    static QString caption(const QWidget *box)
    {
        // The box's own name wins; labels are searched only when it is empty.
        if (!box->accessibleName().isEmpty())
            return box->accessibleName();
        // Searches from the top-level window, since a label need not share its parent with the
        // box. The first label that has the box as buddy decides, even if its text is empty.
        for (const QLabel *label : box->window()->findChildren<QLabel *>()) {
            if (label->buddy() == box)
                return label->text();
        }
        return {};
    }

    // Boxes that are parts of other controls (the line inside a list or a
    // date box, a calendar's own boxes) are announced by their owner.
    static bool isPartOfAnotherControl(const QWidget *box, const QWidget *window)
    {
        // Starts at the parent, so a combo box is not taken for a part of itself. For an editable
        // combo box in a group box, the inner line edit meets the combo box and gives true; the
        // combo box meets only the group box and gives false.
        for (const QWidget *p = box->parentWidget(); p && p != window; p = p->parentWidget()) {
            if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p) ||
                qobject_cast<const QCalendarWidget *>(p))
                return true;
        }
        return false;
    }

    static void check(QWidget *window, const QString &name)
    {
        // Shown and given its pending events first, so that whatever is set up on showing is there
        // before the boxes are collected.
        window->show();
        QApplication::processEvents();
        QList<QWidget *> boxes;
        // The search goes through all levels and takes hidden boxes too, so pages that are not in
        // front are checked as well. Date and time boxes are caught as QAbstractSpinBox, their
        // base class.
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
                qobject_cast<QAbstractSpinBox *>(w))
                boxes << w;
        }
        for (QWidget *box : std::as_const(boxes)) {
            // A dialog that is a child of this window is found by the search but is a window of
            // its own, so its boxes are left out.
            if (isPartOfAnotherControl(box, window) || box->window() != window->window())
                continue;
            // A caption of blanks counts as missing. EXPECT lets the loop go on, so one run lists
            // every box without a caption, with its window, class and object name.
            EXPECT_FALSE(caption(box).trimmed().isEmpty())
                << name.toStdString() << ": " << box->metaObject()->className() << " "
                << box->objectName().toStdString();
        }
    }

    PrintStyle m_style;
};

TEST_F(AccessibleNames, EveryInputBoxOfEveryWindowHasItsCaption)
{
    Session &s = *m_session;
    // Declared before the list, because several of the functions below capture it by reference and
    // the windows they build use it.
    ProgramWindows programWindows(s);
    // Holds functions instead of finished windows, so each window is built only when its turn
    // comes and is gone before the next. The common QWidget pointer type lets unrelated classes
    // share the list.
    const QList<std::pair<QString, std::function<QWidget *()>>> windows{
        {u"login"_s, [&] { return new LoginDialog(s); }},
        {u"lock"_s, [&] { return new LockDialog(s, programWindows); }},
        {u"password"_s, [&] { return new ChangePasswordDialog(s); }},
        {u"persons register"_s, [&] { return new PersonRegisterDialog(s); }},
        {u"person picker"_s, [&] { return new PersonPickerDialog(s); }},
        {u"recording"_s, [&] { return new RecordingWindow(s, {}, {}); }},
        {u"dictionary"_s, [&] { return KeyListDialog::create<DictionaryDialog>(s); }},
        {u"law library"_s, [&] { return KeyListDialog::create<LawLibraryDialog>(s); }},
        {u"case guidance"_s, [&] { return KeyListDialog::create<CaseGuidanceDialog>(s); }},
        {u"talk templates"_s, [&] { return KeyListDialog::create<TalkTemplateDialog>(s); }},
        {u"user management"_s, [&] { return new UserManagementDialog(s); }},
        {u"unit information"_s, [&] { return new UnitInfoDialog(s, programWindows); }},
        {u"data management"_s, [&] { return new DataManagementDialog(s, programWindows); }},
        {u"update"_s, [&] { return new UpdateDialog(s); }},
        {u"blank transcript"_s, [&] { return new BlankTranscriptWindow(s); }},
        {u"blank preview"_s, [&] { return new BlankFormPreviewDialog(s, u"谈话笔录"_s, 1); }},
        {u"preview"_s,
         [&] {
             // A blank form needs no stored record; the kind alone is filled in.
             PreviewSource source;
             source.blank = true;
             source.kind = u"谈话笔录"_s;
             return new PrintPreviewDialog(s, source);
         }},
        {u"print style"_s, [&] { return new PrintStyleDialog(m_home, m_style); }},
        {u"recording list"_s, [&] { return new RecordingListWindow(s); }},
        {u"burn settings"_s, [&] { return new BurnSettingsDialog(s); }},
        {u"document"_s, [&] { return new DocumentWindow(s); }},
        {u"document name"_s, [] { return new DocumentNameDialog(u"立案决定书.docx"_s, {}, {}); }},
        {u"document templates"_s, [&] { return KeyListDialog::create<DocumentTemplateDialog>(s); }},
        {u"law search on top"_s, [&] { return new LibrarySearchWindow(s, LibrarySearchWindow::Kind::LawsOnTop); }},
    };
    for (const auto &[name, open] : windows) {
        std::unique_ptr<QWidget> w(open());
        // Stops with the window's name if a function returned no window, before check() would use
        // the null pointer.
        ASSERT_NE(w, nullptr) << name.toStdString();
        // The unique_ptr owns the window, so close() must not arrange for its deletion as well.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        check(w.get(), name);
        w->close();
    }

    // The main window with each of its docked pages.
    MainWindow &window = programWindows.mainWindow();
    window.show();
    // Entries that are not docked open outside the main window, so they are passed over. Each
    // check() walks the whole main window, including pages docked by earlier rounds that are still
    // in it.
    for (const MainEntry &entry : mainEntries()) {
        if (entry.kind != OpenKind::Docked)
            continue;
        window.openEntry(entry.entry);
        check(&window, u"main window, "_s + entry.caption);
    }
    // A few boxes by the names a screen reader reads.
    QWidget *query = window.dockedPage(Entry::TranscriptQuery);
    const struct
    {
        const char16_t *box;
        const char16_t *name;
    } named[] = {{u"edtAJMC", u"笔录名称"},
                 {u"dtKSSJ", u"问话日期(起)"},
                 {u"dtJSSJ", u"至"},
                 {u"cmbXB", u"性别"},
                 {u"edtTHDX_XM", u"问话对象姓名"}};
    for (const auto &n : named) {
        auto *box = findControl<QWidget>(query, QString::fromUtf16(n.box));
        ASSERT_NE(box, nullptr);
        // Compares the accessible name itself, not caption(), so a buddy label would not be enough
        // for these boxes. The texts must match exactly; dtJSSJ, for example, must read 至.
        EXPECT_EQ(box->accessibleName(), QString::fromUtf16(n.name));
    }
}

} // namespace
