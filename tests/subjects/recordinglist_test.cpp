#include "findchild.h"
#include "keyinput.h"
#include "testhome.h"

#include "app/programwindows.h"
#include "core/database.h"
#include "core/ui/filedialogs.h"
#include "core/ui/shellopen.h"
#include "core/utilities.h"
#include "subjects/recordingfiles.h"
#include "subjects/ui/burnsettingsdialog.h"
#include "subjects/ui/recordinglistwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kNumber = u"320100'20261215001"_s; // a quote in the number must not break the query

class RecordingList : public DatabaseTestHome
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseTestHome::SetUp());
        m_db = m_session->database();
        setShellOpenHandler([this](const QString &p) {
            m_opened << p;
            return true;
        });
        RecordingFiles::setBurnProgramStarter([this](const QString &p) {
            m_started << p;
            return true;
        });
        m_windows = std::make_unique<ProgramWindows>(*m_session);
    }
    void TearDown() override
    {
        m_windows.reset();
        setShellOpenHandler({});
        RecordingFiles::setBurnProgramStarter({});
        m_db = {};
        TestHome::TearDown();
    }

    void addRecording(const QString &number, const QString &start, const QString &end, const QString &file)
    {
        ASSERT_TRUE(Db::exec(m_db, u"insert into THXX_LYLX(AJBH, AJMC, KSSJ, JSSJ, LXWJ) values(?,?,?,?,?)"_s,
                             {number, u"关于张三的谈话笔录"_s, start, end, file}));
    }
    QString makeFile(const QString &relative, bool executable)
    {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            perms |= QFile::ExeOwner;
        f.setPermissions(perms);
        return p;
    }
    RecordingListWindow *openList(const QString &number = kNumber)
    {
        RecordingListWindow *w = m_windows->openRecordingList(number);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        }
        return w;
    }
    // A button's Alt shortcut clicks it after a short animation, as on a desktop.
    static void altKey(QWidget *w, Qt::Key key)
    {
        QTest::keyClick(w, key, Qt::AltModifier);
        QTest::qWait(250);
    }
    static QStringList column(QTableView *grid, int c)
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, c).data().toString();
        return out;
    }
    // Runs trigger; the modal window it opens is handed to inside, from the
    // modal window's own event loop, which must close it. Answers whether a
    // burn settings window was shown.
    static bool withBurnSettings(const std::function<void()> &trigger,
                                 const std::function<void(BurnSettingsDialog *)> &inside)
    {
        bool seen = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<BurnSettingsDialog *>(QApplication::activeModalWidget())) {
                watch.stop();
                seen = true;
                // As on a desktop, the modal window has the keyboard.
                d->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(d));
                QTest::qWait(20);
                EXPECT_EQ(QApplication::activeWindow(), d);
                inside(d);
                if (d->isVisible())
                    d->reject();
            }
        });
        watch.start(10);
        trigger();
        watch.stop();
        return seen;
    }

    QSqlDatabase m_db;
    QStringList m_opened;
    QStringList m_started;
    std::unique_ptr<ProgramWindows> m_windows;
};

TEST_F(RecordingList, ShowsOnlyTheRecordingsOfTheTranscriptNewestFirst)
{
    addRecording(kNumber, u"2026-12-15 09:00:00"_s, u"2026-12-15 09:30:05"_s, u"/v/视频1_第1次谈话录像.mkv"_s);
    addRecording(u"320100\"20261215001"_s, u"2026-12-15 09:00:00"_s, u"2026-12-15 09:10:00"_s, u"/v/other.mkv"_s);
    addRecording(u"320100'20261215001 OR '1'='1"_s, u"2026-12-15 09:00:00"_s, u"2026-12-15 09:10:00"_s,
                 u"/v/other2.mkv"_s);
    addRecording(kNumber, u"2026-12-15 10:00:00"_s, u"2026-12-15 10:45:00"_s, u"/v/视频2_第1次谈话录像.mkv"_s);

    RecordingListWindow *w = openList();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), u"TfrmLYLX_CX"_s);
    EXPECT_EQ(w->windowTitle(), u"录音录像文件"_s);
    EXPECT_FALSE(w->isModal());
    auto *grid = findControl<QTableView>(w, u"grdFiles"_s);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(column(grid, 3), (QStringList{u"/v/视频2_第1次谈话录像.mkv"_s, u"/v/视频1_第1次谈话录像.mkv"_s}));
    EXPECT_EQ(column(grid, 1), (QStringList{u"2026-12-15 10:00:00"_s, u"2026-12-15 09:00:00"_s}));
    EXPECT_EQ(column(grid, 2), (QStringList{u"2026-12-15 10:45:00"_s, u"2026-12-15 09:30:05"_s}));

    // The id is hidden; the shown columns carry their titles, the times show
    // whole and the file takes the rest of the width.
    EXPECT_TRUE(grid->isColumnHidden(0));
    const QStringList titles{u"开始时间"_s, u"结束时间"_s, u"文件"_s};
    const int timeWidth = grid->fontMetrics().horizontalAdvance(u"2026-12-15 10:45:00"_s);
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c - 1]);
        EXPECT_FALSE(grid->isColumnHidden(c));
        if (c < 3) {
            EXPECT_GT(grid->columnWidth(c), timeWidth);
        }
    }
    EXPECT_EQ(grid->columnViewportPosition(3) + grid->columnWidth(3), grid->viewport()->width());
}

TEST_F(RecordingList, IsOneWindowThatFollowsTheTranscriptAskedFor)
{
    addRecording(kNumber, u"2026-12-15 09:00:00"_s, u"2026-12-15 09:30:00"_s, u"/v/a.mkv"_s);
    addRecording(u"320100202612150002"_s, u"2026-12-16 09:00:00"_s, u"2026-12-16 09:30:00"_s, u"/v/b.mkv"_s);
    addRecording(u"320100202612150002"_s, u"2026-12-16 10:00:00"_s, u"2026-12-16 10:30:00"_s, u"/v/c.mkv"_s);
    RecordingListWindow *first = openList();
    ASSERT_NE(first, nullptr);
    RecordingListWindow *second = openList(u"320100202612150002"_s);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->transcriptNo(), u"320100202612150002"_s);
    EXPECT_EQ(column(findControl<QTableView>(second, u"grdFiles"_s), 3), (QStringList{u"/v/c.mkv"_s, u"/v/b.mkv"_s}));

    // No recordings: an empty list, no message.
    ASSERT_EQ(openList(u"none"_s), first);
    EXPECT_EQ(findControl<QTableView>(first, u"grdFiles"_s)->model()->rowCount(), 0);
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

TEST_F(RecordingList, ADatabaseFailureIsReportedAndClosesTheWindow)
{
    RecordingListWindow *w = openList();
    ASSERT_NE(w, nullptr);
    QPointer<RecordingListWindow> open(w);
    ASSERT_TRUE(Db::exec(m_db, u"drop table THXX_LYLX"_s));

    // Asked again while open, and asked afresh: both report and leave no window.
    EXPECT_EQ(m_windows->openRecordingList(kNumber), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
    EXPECT_EQ(m_windows->openRecordingList(kNumber), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_windows->openedRecordingList(), nullptr);
    ASSERT_EQ(m_messages.shown().size(), 2);
    for (const MessageRequest &m : m_messages.shown())
        EXPECT_TRUE(m.text.startsWith(u"连接服务器失败，错误原因："_s)) << qPrintable(m.text);
}

TEST_F(RecordingList, EnterOrDoubleClickPlaysTheRecordingAndAMissingFileIsSaid)
{
    const QString played = makeFile(u"视频照片/视频1_张三(张三)第1次谈话录像20261215090000.mkv"_s, false);
    addRecording(kNumber, u"2026-12-15 09:00:00"_s, u"2026-12-15 09:30:00"_s, u"视频照片/gone.mkv"_s);
    addRecording(kNumber, u"2026-12-15 10:00:00"_s, u"2026-12-15 10:30:00"_s, played);
    RecordingListWindow *w = openList();
    ASSERT_NE(w, nullptr);
    auto *grid = findControl<QTableView>(w, u"grdFiles"_s);
    ASSERT_TRUE(grid->hasFocus());

    // Enter on the first (newest) row plays it with the desktop's player.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(m_opened, QStringList{played});
    EXPECT_TRUE(w->isVisible());

    // Down to the second row: its file is gone, which is said, and nothing opens.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Enter);
    EXPECT_EQ(m_opened.size(), 1);
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(u"录像文件不存在"_s));
    EXPECT_TRUE(m_messages.lastText().contains(u"视频照片/gone.mkv"_s));

    // A double-click on the first row plays it again.
    const QRect cell = grid->visualRect(grid->model()->index(0, 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(m_opened, (QStringList{played, played}));
}

TEST_F(RecordingList, BrowseOpensTheRecordingsFolder)
{
    RecordingListWindow *w = openList();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(findControl<QPushButton>(w, u"btnBrowse"_s), Qt::LeftButton);
    EXPECT_EQ(m_opened, QStringList{path(u"视频照片"_s)});
    EXPECT_TRUE(QFileInfo(path(u"视频照片"_s)).isDir());
}

TEST_F(RecordingList, BurnStartsOnlyAnExistingExecutableElseAsksForTheProgram)
{
    const QString program = makeFile(u"刻盘/brasero"_s, true);
    struct Case
    {
        QString setting;
        bool starts;
    };
    const QList<Case> cases{
        {QString(), false},
        {u"   "_s, false},
        {path(u"刻盘/missing"_s), false},
        {makeFile(u"刻盘/说明.txt"_s, false), false},
        {path(u"刻盘"_s), false}, // a folder
        {program, true},
        {u"  "_s + program + u" "_s, true},
    };
    RecordingListWindow *w = openList();
    ASSERT_NE(w, nullptr);
    auto *burn = findControl<QPushButton>(w, u"btnBurn"_s);
    for (const Case &c : cases) {
        m_started.clear();
        m_session->unit.discBurnProgram = c.setting;
        const bool asked =
            withBurnSettings([burn] { QTest::mouseClick(burn, Qt::LeftButton); }, [](BurnSettingsDialog *) {});
        EXPECT_EQ(asked, !c.starts) << qPrintable(c.setting);
        EXPECT_EQ(m_started, c.starts ? QStringList{program} : QStringList{}) << qPrintable(c.setting);
    }
    EXPECT_TRUE(m_messages.shown().isEmpty());

    // A program that cannot be started is reported.
    RecordingFiles::setBurnProgramStarter([](const QString &) { return false; });
    QTest::mouseClick(burn, Qt::LeftButton);
    EXPECT_TRUE(m_messages.lastText().startsWith(u"刻盘程序启动失败"_s));
}

TEST_F(RecordingList, BurnSettingsSaveThePathAndTheNextBurnUsesIt)
{
    const QString program = makeFile(u"软件/刻录机"_s, true);
    RecordingListWindow *w = openList();
    ASSERT_NE(w, nullptr);

    bool checked = false;
    const bool asked =
        withBurnSettings([w] { QTest::mouseClick(findControl<QPushButton>(w, u"btnBurnSettings"_s), Qt::LeftButton); },
                         [&](BurnSettingsDialog *d) {
                             EXPECT_EQ(d->objectName(), u"TfrmKPSZ"_s);
                             EXPECT_EQ(d->windowTitle(), u"刻盘文件设置"_s);
                             auto *edit = findControl<QLineEdit>(d, u"edtKPWZ"_s);
                             EXPECT_TRUE(edit->text().isEmpty());

                             // Saving nothing: entry 1 with the field's name, the focus back in the field.
                             findControl<QPushButton>(d, u"btnExit"_s)->setFocus();
                             altKey(d, Qt::Key_S);
                             EXPECT_EQ(m_messages.lastText(), tableMessageText(1, u"请选择刻盘程序EXE执行文件路径"_s));
                             EXPECT_TRUE(edit->hasFocus());
                             EXPECT_TRUE(readIni(path(u"sys/dwsz.ini"_s), u"UnitInfo"_s, u"KPWZ"_s).isEmpty());

                             // ">>" puts the chosen file in the field; Alt+S saves it trimmed.
                             FileDialogs::queueAnswer(program);
                             QTest::mouseClick(findControl<QPushButton>(d, u"btnBrowse"_s), Qt::LeftButton);
                             EXPECT_FALSE(FileDialogs::hasQueuedAnswers());
                             EXPECT_EQ(edit->text(), program);
                             EXPECT_TRUE(edit->hasFocus());
                             typeText(edit, u"  "_s);
                             altKey(edit, Qt::Key_S);
                             EXPECT_EQ(readIni(path(u"sys/dwsz.ini"_s), u"UnitInfo"_s, u"KPWZ"_s), program);
                             EXPECT_EQ(m_session->unit.discBurnProgram, program);
                             EXPECT_TRUE(d->isVisible()); // stays open after a save
                             altKey(edit, Qt::Key_Q);
                             EXPECT_FALSE(d->isVisible());
                             checked = true;
                         });
    ASSERT_TRUE(asked && checked);
    EXPECT_EQ(m_messages.shown().size(), 1);

    // The saved path holds for the next burn at once, and after a restart.
    QTest::mouseClick(findControl<QPushButton>(w, u"btnBurn"_s), Qt::LeftButton);
    EXPECT_EQ(m_started, QStringList{program});
    delete w;
    EXPECT_EQ(restart().unit.discBurnProgram, program);

    // A settings window shows the stored path; a failed write keeps the session's value.
    BurnSettingsDialog again(*m_session);
    EXPECT_EQ(findControl<QLineEdit>(&again, u"edtKPWZ"_s)->text(), program);
    QFile::remove(path(u"sys/dwsz.ini"_s));
    QDir().mkpath(path(u"sys/dwsz.ini"_s)); // a folder in the file's place cannot be written
    QString error;
    EXPECT_FALSE(RecordingFiles::saveBurnProgram(*m_session, u"/usr/bin/k3b"_s, &error));
    EXPECT_EQ(m_session->unit.discBurnProgram, program);
}

TEST_F(RecordingList, WorksWithTheKeyboardAlone)
{
    const QString program = makeFile(u"刻盘/xfburn"_s, true);
    addRecording(kNumber, u"2026-12-15 09:00:00"_s, u"2026-12-15 09:30:00"_s, u"/v/a.mkv"_s);
    RecordingListWindow *w = openList();
    ASSERT_NE(w, nullptr);
    QPointer<RecordingListWindow> guard(w);
    auto *grid = findControl<QTableView>(w, u"grdFiles"_s);
    ASSERT_TRUE(grid->hasFocus());

    // Tab leads from the grid through the commands in order.
    QStringList order;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order, (QStringList{u"btnBurn"_s, u"btnBrowse"_s, u"btnBurnSettings"_s, u"btnExit"_s}));

    // Space on "刻盘程序设置"; the path typed in Chinese and saved with Enter.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), u"btnBurnSettings"_s);
    const bool asked = withBurnSettings([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); },
                                        [&](BurnSettingsDialog *d) {
                                            auto *edit = findControl<QLineEdit>(d, u"edtKPWZ"_s);
                                            EXPECT_TRUE(edit->hasFocus());
                                            typeText(edit, program);
                                            QTest::keyClick(edit, Qt::Key_Return);
                                            EXPECT_TRUE(d->isVisible());
                                            QTest::keyClick(d, Qt::Key_Escape);
                                        });
    EXPECT_TRUE(asked);
    EXPECT_EQ(m_session->unit.discBurnProgram, program);

    // Alt+X closes the list, active again as on a desktop.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    altKey(w, Qt::Key_X);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

} // namespace
