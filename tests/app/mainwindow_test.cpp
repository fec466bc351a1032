#include "keyinput.h"
#include "loginwindowfixture.h"

#include "app/backgroundpicture.h"
#include "app/homepage.h"
#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "core/login.h"
#include "core/passwordhash.h"
#include "core/ui/changepassworddialog.h"
#include "core/ui/lockdialog.h"
#include "core/ui/programexit.h"
#include "core/ui/shellopen.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class MainWindowTest : public LoginFixture
{
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        ASSERT_EQ(Login::authenticate(*m_session, u"admin"_s, u"907318"_s), Login::Fault::None);
        setEndProgramHandler([this] { ++m_endRequests; });
        setShellOpenHandler([this](const QString &p) {
            m_opened << p;
            return true;
        });
        m_windows = std::make_unique<ProgramWindows>(*m_session);
    }
    void TearDown() override
    {
        m_windows.reset();
        setEndProgramHandler({});
        setShellOpenHandler({});
        LoginFixture::TearDown();
    }

    void registerWindow(Entry entry, ProgramWindows::WindowMaker maker)
    {
        m_windows->replaceEntryWindow(entry, std::move(maker));
    }

    MainWindow &openMain()
    {
        m_main = &m_windows->mainWindow();
        m_main->show();
        QApplication::setActiveWindow(m_main);
        return *m_main;
    }

    template <typename T> T *topLevel()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                return t;
        return nullptr;
    }

    void click(const QString &caption) { QTest::mouseClick(m_main->entryButton(caption), Qt::LeftButton); }

    std::unique_ptr<ProgramWindows> m_windows;
    MainWindow *m_main = nullptr;
    QStringList m_opened;
    int m_endRequests = 0;
};

TEST_F(MainWindowTest, TitleTypeSizeFollowsTheUnitNameLength)
{
    struct Case
    {
        QString name;
        int points;
    };
    for (const Case &c :
         {Case{QString(20, QChar(0x7eaa)), 24}, Case{QString(21, QChar(0x7eaa)), 22}, Case{QString(40, u'A'), 24},
          Case{QString(41, u'A'), 22}, Case{QString(19, QChar(0x7eaa)) + u"AB"_s, 24},
          Case{QString(19, QChar(0x7eaa)) + u"ABC"_s, 22}}) {
        m_session->unit.name = c.name;
        m_windows = std::make_unique<ProgramWindows>(*m_session);
        MainWindow &w = openMain();
        EXPECT_EQ(child<QLabel>(&w, u"lblTitle"_s)->text(), c.name);
        EXPECT_EQ(child<QLabel>(&w, u"lblTitle"_s)->font().pointSize(), c.points) << c.name.size();
    }
}

TEST_F(MainWindowTest, GroupHeadersShowAndHideTheirEntries)
{
    MainWindow &w = openMain();
    auto shown = [&w](const QString &caption) { return w.entryButton(caption)->isVisible(); };
    EXPECT_FALSE(shown(u"笔录查询"_s));
    EXPECT_FALSE(shown(u"文书呈请"_s));
    EXPECT_TRUE(shown(u"用户管理"_s));
    EXPECT_TRUE(shown(u"法规查询"_s));

    click(u"笔录管理"_s);
    EXPECT_TRUE(shown(u"笔录制作"_s) && shown(u"笔录查询"_s) && shown(u"空白笔录"_s));
    click(u"文书管理"_s);
    EXPECT_TRUE(shown(u"文书呈请"_s) && shown(u"文书查询"_s));
    EXPECT_FALSE(shown(u"笔录查询"_s));
    click(u"文书管理"_s);
    EXPECT_FALSE(shown(u"文书查询"_s));
    click(u"笔录管理"_s);
    click(u"系统管理"_s);
    EXPECT_FALSE(shown(u"笔录查询"_s));
    EXPECT_FALSE(shown(u"文书呈请"_s));
    EXPECT_TRUE(shown(u"数据管理"_s));
    EXPECT_TRUE(shown(u"模板管理"_s));
}

TEST_F(MainWindowTest, EntriesWithoutWindowAreDisabledAndDockedPagesAreMadeOnce)
{
    int made = 0;
    registerWindow(Entry::TranscriptQuery, [&made](QWidget *parent) -> QWidget * {
        ++made;
        auto *page = new QDialog(parent); // even a dialog becomes a page
        auto *edit = new QLineEdit(page);
        edit->setObjectName(u"edtSearch"_s);
        return page;
    });
    registerWindow(Entry::DocumentQuery, {}); // an entry whose window is not there
    MainWindow &w = openMain();
    QToolButton *none = w.entryButton(u"文书查询"_s);
    EXPECT_FALSE(none->isEnabled());
    EXPECT_EQ(none->toolTip(), u"尚未提供"_s);
    EXPECT_EQ(w.tabCaption(), u"首页"_s);

    click(u"笔录管理"_s);
    ASSERT_TRUE(w.entryButton(u"笔录查询"_s)->isEnabled());
    click(u"笔录查询"_s);
    QWidget *page = w.dockedPage(Entry::TranscriptQuery);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(w.currentPage(), page);
    EXPECT_EQ(w.tabCaption(), u"笔录查询"_s);
    EXPECT_FALSE(page->isWindow());
    auto *search = page->findChild<QLineEdit *>(u"edtSearch"_s);
    QTest::keyClicks(search, u"zhang san"_s);

    // The logo shows the home page; asking again for the page shows the same one with its state.
    QTest::mouseClick(child<QToolButton>(&w, u"btnLogo"_s), Qt::LeftButton);
    EXPECT_EQ(w.tabCaption(), u"首页"_s);
    EXPECT_NE(qobject_cast<HomePage *>(w.currentPage()), nullptr);
    click(u"笔录查询"_s);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(w.currentPage(), page);
    EXPECT_EQ(search->text(), u"zhang san"_s);
}

TEST_F(MainWindowTest, FloatingWindowIsReusedWhileAliveAndModalWindowsAreMadeAnew)
{
    int editors = 0;
    registerWindow(Entry::Editor, [&editors](QWidget *parent) -> QWidget * {
        ++editors;
        auto *w = new QWidget(parent);
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    int dialogs = 0;
    registerWindow(Entry::Users, [&dialogs](QWidget *parent) -> QWidget * {
        ++dialogs;
        return new QDialog(parent);
    });
    openMain();
    click(u"笔录管理"_s);
    click(u"笔录制作"_s);
    QPointer<QWidget> editor = m_windows->floatingWindow(Entry::Editor);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible() && editor->isWindow());
    EXPECT_FALSE(editor->isModal());
    click(u"笔录制作"_s);
    EXPECT_EQ(editors, 1);
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);
    click(u"笔录制作"_s);
    EXPECT_EQ(editors, 2);

    click(u"用户管理"_s);
    QPointer<QDialog> users = topLevel<QDialog>();
    ASSERT_TRUE(users);
    EXPECT_EQ(users->windowModality(), Qt::ApplicationModal);
    users->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(users);
    click(u"用户管理"_s);
    EXPECT_EQ(dialogs, 2);
    delete topLevel<QDialog>();
}

TEST_F(MainWindowTest, BackgroundPictureRotatesOnClickAndEveryTenSeconds)
{
    MainWindow &w = openMain();
    BackgroundPicture *bg = w.background();
    const QStringList pictures{path(u"sys/newbg0.jpg"_s), path(u"sys/newbg1.jpg"_s), path(u"sys/newbg2.jpg"_s),
                               path(u"sys/newbg3.jpg"_s)};
    for (const QString &p : pictures)
        ASSERT_TRUE(QFile::exists(p)) << p.toStdString();
    EXPECT_TRUE(pictures.contains(bg->currentFile()));
    EXPECT_EQ(bg->timer()->interval(), 10000);
    EXPECT_TRUE(bg->timer()->isActive());
    const QString before = bg->currentFile();
    QTest::mouseClick(bg, Qt::LeftButton);
    EXPECT_NE(bg->currentFile(), before);
    EXPECT_TRUE(pictures.contains(bg->currentFile()));
    const QString clicked = bg->currentFile();
    Q_EMIT bg->timer()->timeout({});
    EXPECT_NE(bg->currentFile(), clicked);
}

TEST_F(MainWindowTest, HelpOpensTheCompiledHelpWhenPresentOtherwiseTheText)
{
    MainWindow &w = openMain();
    EXPECT_TRUE(QFile::exists(path(u"help.txt"_s)));
    QTest::mouseClick(child<QToolButton>(&w, u"btnHelp"_s), Qt::LeftButton);
    QFile chm(path(u"help.chm"_s));
    ASSERT_TRUE(chm.open(QIODevice::WriteOnly));
    chm.close();
    QTest::mouseClick(child<QToolButton>(&w, u"btnHelp"_s), Qt::LeftButton);
    EXPECT_EQ(m_opened, (QStringList{path(u"help.txt"_s), path(u"help.chm"_s)}));
}

// Without a program for the help file the user is told so; nothing
// happening would leave the user clicking again.
TEST_F(MainWindowTest, HelpThatNoProgramOpensSaysSo)
{
    MainWindow &w = openMain();
    setShellOpenHandler([](const QString &) { return false; });
    QTest::mouseClick(child<QToolButton>(&w, u"btnHelp"_s), Qt::LeftButton);
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(u"无法打开“"_s + QDir::toNativeSeparators(path(u"help.txt"_s))))
        << qPrintable(m_messages.lastText());
}

// Tab reaches the entries and the buttons of the title bar, and the one
// that has the focus is seen to have it (drawn on what lies behind it).
TEST_F(MainWindowTest, TheEntryWithTheKeyboardFocusIsSeen)
{
    MainWindow &w = openMain();
    ASSERT_TRUE(showActive(&w));
    for (QToolButton *b : {w.entryButton(Entry::LawSearch), child<QToolButton>(&w, u"btnPassword"_s)}) {
        const std::string name = b->objectName().toStdString();
        EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus) << name;
        w.setFocus();
        QCoreApplication::processEvents();
        const QImage plain = w.grab(QRect(b->mapTo(&w, QPoint(0, 0)), b->size())).toImage();
        b->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(b->hasFocus()) << name;
        const QImage focused = w.grab(QRect(b->mapTo(&w, QPoint(0, 0)), b->size())).toImage();
        ASSERT_EQ(plain.size(), focused.size());
        int changed = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                const QColor a = plain.pixelColor(x, y);
                const QColor c = focused.pixelColor(x, y);
                changed +=
                    std::abs(a.red() - c.red()) + std::abs(a.green() - c.green()) + std::abs(a.blue() - c.blue()) > 96
                        ? 1
                        : 0;
            }
        EXPECT_GE(changed, (plain.width() + plain.height()) / 2) << name;
    }
}

// The entries of a group stand indented under its header.
TEST_F(MainWindowTest, EntriesAreIndentedUnderTheirGroup)
{
    MainWindow &w = openMain();
    ASSERT_TRUE(showActive(&w));
    // Where the first drawn pixel of a button lies, from its left edge.
    const auto drawnFrom = [&w](QToolButton *b) {
        const QImage image = w.grab(QRect(b->mapTo(&w, QPoint(0, 0)), b->size())).toImage();
        const QColor background = image.pixelColor(image.width() - 1, image.height() / 2);
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) != background)
                    return x;
        return image.width();
    };
    QToolButton *header = w.entryButton(u"系统管理"_s);
    QToolButton *entry = w.entryButton(Entry::UnitInfo);
    ASSERT_TRUE(header && entry && entry->isVisible());
    EXPECT_GE(drawnFrom(entry) - drawnFrom(header), 12);
}

TEST_F(MainWindowTest, ClosingTheMainWindowEndsTheProgram)
{
    MainWindow &w = openMain();
    w.close();
    EXPECT_EQ(m_endRequests, 1);
}

class LockAndPasswordTest : public MainWindowTest
{
protected:
    LockDialog *lock()
    {
        QTest::mouseClick(child<QToolButton>(m_main, u"btnLock"_s), Qt::LeftButton);
        LockDialog *w = topLevel<LockDialog>();
        if (w)
            QApplication::setActiveWindow(w);
        return w;
    }
    void changePassword(const QString &oldPass, const QString &newPass, const QString &confirm)
    {
        QTest::mouseClick(child<QToolButton>(m_main, u"btnPassword"_s), Qt::LeftButton);
        ChangePasswordDialog *w = topLevel<ChangePasswordDialog>();
        ASSERT_NE(w, nullptr);
        retype(child<QLineEdit>(w, u"edtOldPass"_s), oldPass);
        retype(child<QLineEdit>(w, u"edtNewPass"_s), newPass);
        retype(child<QLineEdit>(w, u"edtConfirmPass"_s), confirm);
        QTest::mouseClick(child<QPushButton>(w, u"btnOK"_s), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(LockAndPasswordTest, LockHoldsUntilTheCurrentPasswordIsTyped)
{
    openMain();
    QPointer<LockDialog> w = lock();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), u"计算机系统已被锁定"_s);
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(child<QLabel>(w, u"lblUser"_s)->text(), u"本系统只能由 [  admin \\ 系统管理员 ] 解除锁定"_s);
    EXPECT_EQ(child<QLineEdit>(w, u"edtUserNo"_s)->text(), u"admin"_s);
    EXPECT_FALSE(child<QLineEdit>(w, u"edtUserNo"_s)->isEnabled());

    QTest::mouseClick(child<QPushButton>(w, u"btnOK"_s), Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), u"密码不允许为空，请输入!"_s);
    retype(child<QLineEdit>(w, u"edtPass"_s), u"907319"_s);
    QTest::mouseClick(child<QPushButton>(w, u"btnOK"_s), Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), u"密码不正确"_s);
    EXPECT_EQ(m_messages.shown().back().icon, MsgIcon::Error);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, u"edtPass"_s));
    EXPECT_TRUE(w->isVisible());

    // Close box and Escape ask; Cancel keeps the lock, OK ends the program.
    m_messages.clear();
    m_messages.queueAnswer(MsgResult::Cancel);
    w->close();
    QTest::keyClick(child<QLineEdit>(w, u"edtPass"_s), Qt::Key_Escape); // answered Ok (empty queue)
    ASSERT_EQ(m_messages.texts(), (QStringList{u"您确定要退出本系统吗？"_s, u"您确定要退出本系统吗？"_s}));
    EXPECT_EQ(m_messages.shown().front().buttons, MsgButtons::OkCancel);
    EXPECT_EQ(m_endRequests, 1);
    EXPECT_TRUE(w->isVisible());
    QTest::mouseClick(child<QPushButton>(w, u"btnExit"_s), Qt::LeftButton);
    EXPECT_EQ(m_endRequests, 2);

    retype(child<QLineEdit>(w, u"edtPass"_s), u"907318"_s);
    QTest::keyClick(child<QLineEdit>(w, u"edtPass"_s), Qt::Key_Return); // Enter moves on, it does not unlock
    EXPECT_TRUE(w->isVisible());
    QTest::mouseClick(child<QPushButton>(w, u"btnOK"_s), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(m_endRequests, 2);
}

TEST_F(LockAndPasswordTest, PasswordChangeChecksEachBoxAndUnlockUsesTheNewPassword)
{
    openMain();
    struct Case
    {
        QString oldPass, newPass, confirm, message;
    };
    for (const Case &c : {Case{QString(), u"a"_s, u"a"_s, u"旧密码不允许为空，请输入!"_s},
                          Case{u"90731"_s, u"a"_s, u"a"_s, u"旧密码不正确!"_s},
                          Case{u"907318"_s, u" "_s, u"a"_s, u"新密码不允许为空，请输入!"_s},
                          Case{u"907318"_s, u"a"_s, QString(), u"确认新密码不允许为空，请输入!"_s},
                          Case{u"907318"_s, u"New-1"_s, u"new-1"_s, u"确认新密码与新密码不一致!"_s}}) {
        changePassword(c.oldPass, c.newPass, c.confirm);
        EXPECT_EQ(m_messages.lastText(), c.message);
        ChangePasswordDialog *w = topLevel<ChangePasswordDialog>();
        ASSERT_NE(w, nullptr) << c.message.toStdString(); // stays open after a check fails
        delete w;
    }
    EXPECT_TRUE(verifyPassword(u"907318"_s, m_session->user.passwordHash));

    changePassword(u" 907318"_s, u"New-1 "_s, u"New-1"_s);
    EXPECT_EQ(m_messages.lastText(), u"密码修改成功!"_s);
    EXPECT_EQ(topLevel<ChangePasswordDialog>(), nullptr);
    EXPECT_TRUE(verifyPassword(u"New-1"_s, m_session->user.passwordHash));
    const QString stored = Db::scalar(raw(), u"select YHMM from sysuser where YHBH='admin'"_s).toString();
    closeRaw();
    EXPECT_TRUE(verifyPassword(u"New-1"_s, stored));
    EXPECT_FALSE(stored.contains(u"New-1"_s));

    QPointer<LockDialog> w = lock();
    retype(child<QLineEdit>(w, u"edtPass"_s), u"907318"_s);
    QTest::mouseClick(child<QPushButton>(w, u"btnOK"_s), Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), u"密码不正确"_s);
    retype(child<QLineEdit>(w, u"edtPass"_s), u"New-1"_s);
    QTest::mouseClick(child<QPushButton>(w, u"btnOK"_s), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
}

TEST_F(LockAndPasswordTest, FailedPasswordUpdateKeepsThePassword)
{
    openMain();
    // The account went away meanwhile: nothing is updated, and that is a failure.
    ASSERT_TRUE(Db::exec(raw(), u"delete from sysuser where YHBH='admin'"_s));
    closeRaw();
    changePassword(u"907318"_s, u"New-1"_s, u"New-1"_s);
    EXPECT_EQ(m_messages.lastText(), u"密码修改失败!"_s);
    EXPECT_TRUE(verifyPassword(u"907318"_s, m_session->user.passwordHash));

    // The database cannot be opened at all.
    m_session->connection.connectionString = u"Data Source="_s + path(u"data/missing.db"_s);
    changePassword(u"907318"_s, u"New-1"_s, u"New-1"_s);
    EXPECT_EQ(m_messages.lastText(), u"数据库出现意外错误!"_s);
    EXPECT_TRUE(verifyPassword(u"907318"_s, m_session->user.passwordHash));
    EXPECT_EQ(topLevel<ChangePasswordDialog>(), nullptr);
}

} // namespace

// "法规查询" and "类案指导" stand beside the group headers and are drawn like
// them; without their windows they are dimmed like every disabled entry.
TEST_F(MainWindowTest, DisabledHeaderEntriesAreDrawnDimmed)
{
    registerWindow(Entry::LawSearch, {});
    registerWindow(Entry::CaseGuidance, {});
    MainWindow &w = openMain();
    const auto brightPixels = [&w](QToolButton *b) {
        // The caption, right of the icon.
        const QRect caption =
            QRect(b->mapTo(&w, QPoint(0, 0)), b->size()).adjusted(b->iconSize().width() + 16, 0, 0, 0);
        const QImage image = w.grab(caption).toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() >= 0xF0 && c.green() >= 0xF0 && c.blue() >= 0xF0 ? 1 : 0;
            }
        return n;
    };
    QToolButton *group = w.entryButton(u"笔录管理"_s);
    ASSERT_TRUE(group->isEnabled());
    EXPECT_GT(brightPixels(group), 10); // an enabled header's white caption
    for (const QString &caption : {u"法规查询"_s, u"类案指导"_s}) {
        QToolButton *b = w.entryButton(caption);
        ASSERT_TRUE(b);
        // On a small screen the navigation column scrolls: bring the entry into view first.
        for (QWidget *p = b->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p)) {
                area->ensureWidgetVisible(b);
                break;
            }
        QCoreApplication::processEvents();
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(brightPixels(b), 0) << caption.toStdString();
        // Pointing at it does not light it up either.
        QTest::mouseMove(b);
        EXPECT_EQ(brightPixels(b), 0) << caption.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(w.tabCaption(), u"首页"_s);
    }
}

// The top bar names the logged-in user, and its buttons stay readable when the
// mouse is over them: white text on a face darker than the text.
TEST_F(MainWindowTest, TopBarShowsTheUserAndItsButtonsStayReadableOnHover)
{
    MainWindow &w = openMain();
    auto *user = child<QLabel>(&w, u"lblLoginUser"_s);
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->isVisible());
    EXPECT_TRUE(user->text().contains(u"系统管理员"_s)) << user->text().toStdString();
    EXPECT_TRUE(user->text().contains(u"admin"_s)) << user->text().toStdString();

    for (const QString &name : {u"btnLock"_s, u"btnPassword"_s, u"btnHelp"_s}) {
        auto *b = child<QToolButton>(&w, name);
        QTest::mouseMove(b, b->rect().center());
        QApplication::processEvents();
        ASSERT_TRUE(b->underMouse()) << name.toStdString();
        const QImage image = w.grab(QRect(b->mapTo(&w, QPoint(0, 0)), b->size())).toImage();
        int bright = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                bright += c.red() >= 0xC0 && c.green() >= 0xC0 && c.blue() >= 0xC0 ? 1 : 0;
            }
        const int all = image.width() * image.height();
        EXPECT_GT(bright, 10) << name.toStdString();      // the caption is drawn in white
        EXPECT_LT(bright, all / 3) << name.toStdString(); // on a face that is not white
    }
}
