#include "admin/ui/datamanagementdialog.h"
#include "filebytes.h"
#include "findchild.h"

#include "admin/backup.h"
#include "app/programwindows.h"
#include "authoring/ui/transcripteditor.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/gbkcodec.h"
#include "core/ui/filedialogs.h"
#include "core/ui/programexit.h"
#include "keyinput.h"
#include "testhome.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class DataWindow : public DatabaseTestHome
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseTestHome::SetUp());
        m_db = m_session->database();
        ASSERT_TRUE(
            Db::exec(m_db, u"insert into thxx(AJBH, thdx_xm) values('A1','张三'),('A2','李四'),('A3','王五')"_s));
        ASSERT_TRUE(Db::exec(m_db, u"insert into RYXX(RYBH, THDX_XM) values('110101001','张三')"_s));
        ASSERT_TRUE(Db::exec(m_db, u"insert into WSBG(XH, RYBH, WJM) values('1','110101001','呈批表')"_s));
        ASSERT_TRUE(Db::exec(m_db, u"insert into THXX_LYLX(AJBH, LXWJ) values('A1','a.mp4')"_s));
        ASSERT_TRUE(Db::exec(m_db, u"insert into thxx_ls(thxx_id, bbh, AJBH, czlx) values(1, 1, 'A1', '修改')"_s));
        ASSERT_TRUE(Db::exec(
            m_db, u"insert into thxx_jym(jym, thxx_id, AJBH, bbh, ym) values('ABCDEFGHJKMN', 1, 'A1', 1, 1)"_s));
        ASSERT_TRUE(Db::exec(m_db, u"insert into sysuser(YHBH, YHMC) values('zs','张三')"_s));
        // The office has changed its dictionary since the start.
        QFile dict(path(u"sys/zdxx.ini"_s));
        ASSERT_TRUE(dict.open(QIODevice::Append));
        dict.write("\r\n[extra]\r\n1=x\r\n");
        dict.close();
        m_dictionaryBefore = fileBytes(path(u"sys/zdxx.ini"_s));
        m_factoryDictionary = fileBytes(path(u"sys/zdxx_mr.ini"_s));
        ASSERT_NE(m_dictionaryBefore, m_factoryDictionary);
        setEndProgramHandler([this] { ++m_endRequests; });
        m_windows = std::make_unique<ProgramWindows>(*m_session);
    }
    void TearDown() override
    {
        m_window.reset();
        m_windows.reset();
        m_db = {};
        setEndProgramHandler({});
        TestHome::TearDown();
    }
    void open()
    {
        m_window = std::make_unique<DataManagementDialog>(*m_session, *m_windows);
        ASSERT_TRUE(showActive(m_window.get()));
    }
    void showTab(const QString &caption) const
    {
        QTabBar *bar = child<QTabWidget>(m_window.get(), u"pcSJBF"_s)->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == caption) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                return;
            }
        ADD_FAILURE() << "no tab " << qPrintable(caption);
    }
    void clickClear() const
    {
        showTab(u"重置"_s);
        auto *button = child<QPushButton>(m_window.get(), u"btnClear"_s);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    int rows(const QString &table) const { return Db::scalar(m_db, u"select count(*) from "_s + table).toInt(); }
    void expectOthersKept() const
    {
        EXPECT_EQ(rows(u"RYXX"_s), 1);
        EXPECT_EQ(rows(u"WSBG"_s), 1);
        EXPECT_EQ(rows(u"THXX_LYLX"_s), 1);
        EXPECT_EQ(rows(u"sysuser"_s), 2);
    }

    QSqlDatabase m_db;
    std::unique_ptr<DataManagementDialog> m_window;
    QByteArray m_dictionaryBefore;
    QByteArray m_factoryDictionary;
    int m_endRequests = 0;
    std::unique_ptr<ProgramWindows> m_windows;
};

} // namespace

TEST_F(DataWindow, ClearingDeletesOnlyTranscriptsRestoresTheFactoryDictionaryAndEndsTheProgram)
{
    open();
    m_messages.queueAnswer(MsgResult::Cancel);
    clickClear();
    EXPECT_EQ(m_messages.texts(), QStringList{u"真的要清除吗，清除后当前数据将会被删除？"_s});
    EXPECT_EQ(rows(u"thxx"_s), 3);
    EXPECT_EQ(fileBytes(path(u"sys/zdxx.ini"_s)), m_dictionaryBefore);
    EXPECT_EQ(m_endRequests, 0);
    EXPECT_TRUE(m_window->isVisible());

    m_messages.clear();
    m_messages.queueAnswer(MsgResult::Ok);
    clickClear();
    EXPECT_EQ(m_messages.texts(), (QStringList{u"真的要清除吗，清除后当前数据将会被删除？"_s,
                                               u"清除成功！系统将关闭，关闭后请重新登录系统!"_s}));
    EXPECT_EQ(rows(u"thxx"_s), 0);
    EXPECT_EQ(rows(u"thxx_ls"_s), 0);  // the test data's kept versions go with it
    EXPECT_EQ(rows(u"thxx_jym"_s), 0); // and the codes of its printed pages
    expectOthersKept();
    EXPECT_EQ(fileBytes(path(u"sys/zdxx.ini"_s)), m_factoryDictionary);
    EXPECT_EQ(m_endRequests, 1);
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(DataWindow, ClearingWithoutTheFactoryDictionaryKeepsTheDictionaryAndEndsTheProgram)
{
    ASSERT_TRUE(QFile::remove(path(u"sys/zdxx_mr.ini"_s)));
    open();
    clickClear();
    EXPECT_EQ(m_messages.lastText(), u"参数文件不存在，程序退出！"_s);
    EXPECT_EQ(m_messages.shown().back().icon, MsgIcon::Error);
    EXPECT_EQ(rows(u"thxx"_s), 0);
    EXPECT_EQ(fileBytes(path(u"sys/zdxx.ini"_s)), m_dictionaryBefore);
    EXPECT_EQ(m_endRequests, 1);
}

TEST_F(DataWindow, AFailedDeleteKeepsEveryTranscriptAndReportsTheReason)
{
    SQLITE_ONLY(); // the refusing row is an SQLite trigger
    // The second row refuses to go: the rows deleted before it come back.
    ASSERT_TRUE(Db::exec(m_db, u"create trigger keep_a2 before delete on thxx when old.AJBH = 'A2' "
                               "begin select raise(abort, 'A2 is kept'); end"_s));
    open();
    clickClear();
    ASSERT_GE(m_messages.texts().size(), 2);
    EXPECT_TRUE(m_messages.texts().at(1).startsWith(u"连接服务器失败，错误原因："_s));
    EXPECT_TRUE(m_messages.texts().at(1).contains(u"A2 is kept"_s));
    EXPECT_FALSE(m_messages.texts().contains(u"清除成功！系统将关闭，关闭后请重新登录系统!"_s));
    EXPECT_EQ(rows(u"thxx"_s), 3);
    EXPECT_EQ(rows(u"thxx_ls"_s), 1);
    EXPECT_EQ(rows(u"thxx_jym"_s), 1);
    expectOthersKept();
    EXPECT_EQ(fileBytes(path(u"sys/zdxx.ini"_s)), m_factoryDictionary);
    EXPECT_EQ(m_endRequests, 1);
    EXPECT_FALSE(m_window->isVisible());
}

class BackupWindow : public DataWindow
{
protected:
    void SetUp() override
    {
        DataWindow::SetUp();
        ASSERT_TRUE(m_target.isValid());
        Clock::setFixed(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
        open();
        showTab(u"备份"_s);
    }
    void choose(const QString &folder) const
    {
        FileDialogs::queueAnswer(folder);
        QTest::mouseClick(child<QPushButton>(m_window.get(), u"btnBackupChoose"_s), Qt::LeftButton);
        EXPECT_FALSE(FileDialogs::hasQueuedAnswers());
    }
    void clickBackup() const { QTest::mouseClick(child<QPushButton>(m_window.get(), u"btnBackup"_s), Qt::LeftButton); }
    QString copyFolder() const { return m_target.path() + u"/20260506070809"_s; }

    QTemporaryDir m_target;
};

TEST_F(BackupWindow, ChoosingAFolderAndBackingUpMakesACheckedCopyAndLogsIt)
{
    SQLITE_ONLY(); // the backup copies the SQLite file of the program folder
    choose(m_target.path());
    EXPECT_EQ(child<QLineEdit>(m_window.get(), u"edtBackupPath"_s)->text(), m_target.path() + u'/');
    // A cancelled chooser keeps the folder chosen before.
    choose(QString());
    EXPECT_EQ(child<QLineEdit>(m_window.get(), u"edtBackupPath"_s)->text(), m_target.path() + u'/');

    clickBackup();
    ASSERT_EQ(m_messages.texts(), QStringList{u"备份成功!"_s});
    EXPECT_EQ(m_messages.shown().back().icon, MsgIcon::Information);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(fileBytes(copyFolder() + u"/sys/zdxx.ini"_s), m_dictionaryBefore);
    EXPECT_TRUE(QFileInfo(copyFolder() + u'/' + backupChecksumFileName()).isFile());
    ASSERT_TRUE(Db::openConnection(u"window-copy"_s, copyFolder() + u"/data/local.db"_s, nullptr));
    EXPECT_EQ(Db::scalar(QSqlDatabase::database(u"window-copy"_s, false), u"select count(*) from thxx"_s).toInt(), 3);
    Db::closeConnection(u"window-copy"_s);
    EXPECT_EQ(Gbk::readTextFile(path(u"backuplog.txt"_s)), copyFolder() + u"\r\n"_s);
}

// The recordings on a data disk, linked into the program folder: the backup
// holds them and its message says where they came from.
TEST_F(BackupWindow, RecordingsBehindALinkAreBackedUpAndTheMessageSaysSo)
{
    SQLITE_ONLY();
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    writeFile(disk.path() + u"/谈话.mp4"_s, QByteArray(4096, 'v'));
    QDir(path(u"视频照片"_s)).removeRecursively();
    ASSERT_TRUE(QFile::link(disk.path(), path(u"视频照片"_s)));
    choose(m_target.path());
    clickBackup();
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(u"备份成功!\n"_s)) << qPrintable(m_messages.lastText());
    EXPECT_TRUE(m_messages.lastText().contains(disk.path())) << qPrintable(m_messages.lastText());
    EXPECT_EQ(fileBytes(copyFolder() + u"/视频照片/谈话.mp4"_s), QByteArray(4096, 'v'));
}

TEST_F(BackupWindow, NoFolderOrAFolderThatIsGoneIsReported)
{
    clickBackup();
    EXPECT_EQ(m_messages.texts(), QStringList{u"文件夹不存在，备份失败！"_s});
    EXPECT_EQ(m_messages.shown().back().icon, MsgIcon::Error);

    choose(m_target.path() + u"/gone"_s);
    ASSERT_TRUE(QDir(m_target.path()).mkdir(u"gone"_s));
    choose(m_target.path() + u"/gone"_s);
    ASSERT_TRUE(QDir(m_target.path()).rmdir(u"gone"_s));
    m_messages.clear();
    clickBackup();
    EXPECT_EQ(m_messages.texts(), QStringList{u"文件夹不存在，备份失败！"_s});
    EXPECT_TRUE(QDir(m_target.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(u"backuplog.txt"_s)));
}

TEST_F(BackupWindow, AFolderInsideTheProgramFolderIsRefusedWithTheReason)
{
    choose(path(u"法律法规"_s));
    clickBackup();
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(u"备份失败！"_s));
    EXPECT_TRUE(m_messages.lastText().contains(u"程序文件夹"_s)) << qPrintable(m_messages.lastText());
    EXPECT_EQ(m_messages.shown().back().icon, MsgIcon::Error);
    EXPECT_FALSE(QFileInfo::exists(path(u"法律法规/20260506070809"_s)));
    EXPECT_FALSE(QFileInfo::exists(path(u"backuplog.txt"_s)));
}

TEST_F(BackupWindow, TheCancelButtonOfTheProgressDialogRemovesTheHalfMadeCopy)
{
    choose(m_target.path());
    bool clicked = false;
    // Clicks "取消" as soon as the progress dialog shows.
    std::function<void()> clickCancel = [&] {
        auto *dialog = m_window->findChild<QProgressDialog *>(u"dlgBackupProgress"_s);
        if (dialog && dialog->isVisible()) {
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == u"取消"_s) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    clicked = true;
                }
            return;
        }
        QTimer::singleShot(0, m_window.get(), clickCancel);
    };
    QTimer::singleShot(0, m_window.get(), clickCancel);
    clickBackup();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(m_messages.texts().isEmpty()) << qPrintable(m_messages.texts().join(u'|'));
    EXPECT_TRUE(QDir(m_target.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(u"backuplog.txt"_s)));
    EXPECT_TRUE(m_window->isVisible());
}

class RestoreWindow : public BackupWindow
{
protected:
    void SetUp() override
    {
        BackupWindow::SetUp();
        QDir().mkpath(path(u"视频照片"_s));
        QFile recording(path(u"视频照片/谈话.mp4"_s));
        ASSERT_TRUE(recording.open(QIODevice::WriteOnly));
        recording.write(QByteArray(1000, 'v'));
        recording.close();
        choose(m_target.path());
        clickBackup();
        ASSERT_EQ(m_messages.texts(), QStringList{u"备份成功!"_s});
        m_messages.clear();
        // Work after the backup.
        ASSERT_TRUE(Db::exec(m_session->database(), u"delete from thxx where AJBH = 'A1'"_s));
        m_window.reset();
        m_db = {};
        open();
    }
    void restoreFromList()
    {
        showTab(u"恢复"_s);
        auto *list = child<QListWidget>(m_window.get(), u"lstBackups"_s);
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), copyFolder());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        EXPECT_EQ(child<QLineEdit>(m_window.get(), u"edtRestorePath"_s)->text(), copyFolder());
        QTest::mouseClick(child<QPushButton>(m_window.get(), u"btnRestore"_s), Qt::LeftButton);
    }
    int transcripts() { return Db::scalar(m_session->database(), u"select count(*) from thxx"_s).toInt(); }
};

// On the server the copy holds the database's dump, which the restore puts back.
TEST_F(RestoreWindow, ABackupPickedFromTheListIsRestoredAndTheProgramEnds)
{
    showTab(u"恢复"_s);
    QTest::mouseClick(child<QPushButton>(m_window.get(), u"btnRestore"_s), Qt::LeftButton);
    EXPECT_EQ(m_messages.texts(), QStringList{u"文件夹不存在，恢复失败！"_s});
    m_messages.clear();

    m_messages.queueAnswer(MsgResult::Cancel);
    restoreFromList();
    EXPECT_EQ(m_messages.texts(), QStringList{u"真的要恢复吗，恢复后当前数据将会被覆盖？"_s});
    EXPECT_EQ(transcripts(), 2);
    EXPECT_EQ(m_endRequests, 0);

    m_messages.clear();
    restoreFromList();
    EXPECT_EQ(m_messages.texts(), (QStringList{u"真的要恢复吗，恢复后当前数据将会被覆盖？"_s,
                                               u"恢复成功！系统将关闭，关闭后请重新登录系统!"_s}));
    EXPECT_EQ(transcripts(), 3);
    EXPECT_EQ(m_endRequests, 1);
    EXPECT_FALSE(m_window->isVisible());
}

// An editor left open would save into the restored data: it is closed first,
// with its own question, and a cancel there leaves the data as they are.
TEST_F(RestoreWindow, AnOpenEditorIsClosedBeforeTheRestore)
{
    QPointer<TranscriptEditor> editor = m_windows->openEditor(EditorRequest{});
    ASSERT_TRUE(editor);
    m_window->activateWindow();
    m_messages.clear();
    m_messages.queueAnswer(MsgResult::Ok);
    m_messages.queueAnswer(MsgResult::Cancel);
    restoreFromList();
    EXPECT_EQ(m_messages.texts(), (QStringList{u"真的要恢复吗，恢复后当前数据将会被覆盖？"_s,
                                               u"您确定要退出吗？退出前请确认是否保存数据！"_s}));
    EXPECT_EQ(transcripts(), 2);
    EXPECT_EQ(m_endRequests, 0);
    EXPECT_TRUE(editor);
    EXPECT_TRUE(m_window->isVisible());

    m_messages.clear();
    restoreFromList();
    EXPECT_EQ(m_messages.texts(), (QStringList{u"真的要恢复吗，恢复后当前数据将会被覆盖？"_s,
                                               u"您确定要退出吗？退出前请确认是否保存数据！"_s,
                                               u"恢复成功！系统将关闭，关闭后请重新登录系统!"_s}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);
    EXPECT_EQ(transcripts(), 3);
    EXPECT_EQ(m_endRequests, 1);
}

TEST_F(RestoreWindow, ABackupWithoutItsRecordingsFolderIsRefusedAndNothingChanges)
{
    ASSERT_TRUE(QDir(copyFolder() + u"/视频照片"_s).removeRecursively());
    const QByteArray dictionary = fileBytes(path(u"sys/zdxx.ini"_s));
    restoreFromList();
    ASSERT_EQ(m_messages.texts().size(), 2);
    EXPECT_TRUE(m_messages.lastText().startsWith(u"恢复失败！文件夹“视频照片”"_s)) << qPrintable(m_messages.lastText());
    EXPECT_EQ(m_messages.shown().back().icon, MsgIcon::Error);
    EXPECT_EQ(transcripts(), 2);
    EXPECT_EQ(fileBytes(path(u"sys/zdxx.ini"_s)), dictionary);
    EXPECT_EQ(m_endRequests, 0);
    EXPECT_TRUE(m_window->isVisible());

    // A folder chosen with "选择" goes into the same box.
    FileDialogs::queueAnswer(m_target.path());
    QTest::mouseClick(child<QPushButton>(m_window.get(), u"btnRestoreChoose"_s), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(m_window.get(), u"edtRestorePath"_s)->text(), m_target.path() + u'/');
}

// The restore shows its progress; "取消" there stops it with nothing changed,
// no message and the program still running.
TEST_F(RestoreWindow, TheProgressDialogOfARestoreCanCancelIt)
{
    QString label;
    bool clicked = false;
    std::function<void()> clickCancel = [&] {
        auto *dialog = m_window->findChild<QProgressDialog *>(u"dlgRestoreProgress"_s);
        if (dialog && dialog->isVisible()) {
            label = dialog->labelText();
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == u"取消"_s) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    clicked = true;
                }
            return;
        }
        QTimer::singleShot(0, m_window.get(), clickCancel);
    };
    QTimer::singleShot(0, m_window.get(), clickCancel);
    restoreFromList();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(label.contains(u"个文件"_s) && label.contains(u"MB"_s)) << qPrintable(label);
    EXPECT_EQ(m_messages.texts(), QStringList{u"真的要恢复吗，恢复后当前数据将会被覆盖？"_s});
    EXPECT_EQ(transcripts(), 2);
    EXPECT_EQ(m_endRequests, 0);
    EXPECT_TRUE(m_window->isVisible());
    for (const QString &name : QDir(m_home).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_FALSE(name.contains(u".restoring-"_s)) << qPrintable(name);
}
