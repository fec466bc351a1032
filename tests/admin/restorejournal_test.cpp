#include "admin/backup.h"
#include "admin/restore.h"
#include "cliprocess.h"
#include "filebytes.h"

#include "core/database.h"
#include "core/restorejournal.h"
#include "core/startuprepair.h"
#include "testhome.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kWhen(QDate(2026, 3, 4), QTime(5, 6, 7));
const char *const kChildVariable = "QINDRAL_TEST_RESTORE_CHILD";

// The tree a start leaves, without the database's bytes (opening it may change
// its header and add its journal files): those are compared by their rows.
std::map<QString, QByteArray> foldersBelow(const QString &home)
{
    std::map<QString, QByteArray> tree = treeBelow(home);
    for (auto it = tree.begin(); it != tree.end();)
        it = it->first.startsWith(u"data/local.db"_s) ? tree.erase(it) : std::next(it);
    return tree;
}

int transcriptsIn(const QString &file)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"restore-journal-count"_s);
        db.setDatabaseName(file);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        QSqlQuery q(db);
        if (db.open() && q.exec(u"select count(*) from thxx"_s) && q.next())
            count = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(u"restore-journal-count"_s);
    return count;
}

void copyTree(const QString &from, const QString &to)
{
    for (const auto &[relative, bytes] : treeBelow(from)) {
        if (bytes == "<dir>")
            QDir().mkpath(to + u'/' + relative);
        else
            writeFile(to + u'/' + relative, bytes);
    }
}

// A program folder with 3 transcripts and a backup of it when it had 2.
class RestoreJournalTest : public TestHome
{
protected:
    void SetUp() override
    {
        SQLITE_ONLY();
        TestHome::SetUp();
        ASSERT_TRUE(m_target.isValid() && m_template.isValid());
        QString error;
        ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << qPrintable(error);
        ASSERT_TRUE(Db::exec(m_session->database(), u"insert into thxx(AJBH) values('A1'),('A2')"_s));
        writeFile(path(u"视频照片/谈话.mp4"_s), QByteArray(300000, 'v'));
        const BackupResult made = backupProgramFolder(m_home, m_target.path(), kWhen);
        ASSERT_EQ(made.status, BackupResult::Status::Done) << qPrintable(made.error);
        m_backup = made.backupFolder;
        ASSERT_TRUE(Db::exec(m_session->database(), u"insert into thxx(AJBH) values('A3')"_s));
        writeFile(path(u"视频照片/谈话.mp4"_s), QByteArray(1000, 'w'));
        writeFile(path(u"视频照片/后来.mp4"_s), QByteArray(10, 'n'));
        m_session->connection.drop();
        // The database as one file, as it lies between two starts.
        QSqlDatabase::removeDatabase(m_session->connection.name());
        copyTree(m_home, m_template.path());
    }
    // The program folder as it was before the restore.
    void resetHome()
    {
        for (const QString &name : QDir(m_home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            removeTreeNoFollow(m_home + u'/' + name);
        copyTree(m_template.path(), m_home);
    }
    // A start of the program on the folder: what it printed, and its exit code.
    int start(QString *printed)
    {
        QProcess program;
        program.start(QStringLiteral(QINDRAL_BIN_DIR "/qindral"), {u"--seed-only"_s, u"--home"_s, m_home});
        EXPECT_TRUE(program.waitForFinished(60000));
        *printed = QString::fromUtf8(program.readAllStandardError());
        return program.exitCode();
    }

    QTemporaryDir m_target;
    QTemporaryDir m_template;
    QString m_backup;
};

} // namespace

// Run by RestoreJournalTest.AKillAtAnyStepOfTheSwap in a process of its own:
// restores and kills itself with SIGKILL at the step named (0: while the
// backup's files are copied, before the swap).
TEST(RestoreChild, RestoresAndDiesAtTheStepNamed)
{
    const QStringList job = qEnvironmentVariable(kChildVariable).split(u'\n');
    if (job.size() == 4 && job[0] == u"backup") {
        // A backup that dies half-way through its files.
        backupProgramFolder(job[1], job[2], kWhen.addSecs(60), [](const BackupProgress &p) {
            if (p.bytesDone > 0)
                std::raise(SIGKILL);
            return true;
        });
        FAIL() << "the backup ended";
    }
    if (job.size() != 3)
        GTEST_SKIP() << "run by RestoreJournalTest.AKillAtAnyStepOfTheSwapLeavesAllOldOrAllNew";
    const int killAt = job[2].toInt();
    const RestoreResult result = restoreProgramFolder(job[0], job[1], [&](const RestoreProgress &p) {
        const bool copying = p.stage == RestoreProgress::Stage::Copying;
        if ((killAt == 0 && copying) || (killAt > 0 && p.steps == killAt))
            std::raise(SIGKILL);
        return true;
    });
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
}

TEST_F(RestoreJournalTest, AKillAtAnyStepOfTheSwapLeavesAllOldOrAllNew)
{
    const auto oldTree = foldersBelow(m_home);
    ASSERT_TRUE(restoreProgramFolder(m_home, m_backup).ok);
    const auto newTree = foldersBelow(m_home);
    ASSERT_NE(oldTree, newTree);
    ASSERT_EQ(transcriptsIn(path(u"data/local.db"_s)), 2);

    int kills = 0;
    for (int step = 0; step < 100; ++step) {
        SCOPED_TRACE(step);
        resetHome();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable),
                   QStringList{m_home, m_backup, QString::number(step)}.join(u'\n'));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=RestoreChild.*"_s});
        ASSERT_TRUE(child.waitForFinished(60000));
        const bool killed = child.exitStatus() == QProcess::CrashExit;
        if (!killed) {
            ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().constData();
        }
        ASSERT_EQ(QFileInfo::exists(path(RestoreJournal::fileName())), killed);

        QString printed;
        ASSERT_EQ(start(&printed), 0) << qPrintable(printed);
        const auto tree = foldersBelow(m_home);
        const int transcripts = transcriptsIn(path(u"data/local.db"_s));
        if (tree == oldTree)
            EXPECT_EQ(transcripts, 3);
        else if (tree == newTree)
            EXPECT_EQ(transcripts, 2);
        else
            ADD_FAILURE() << "a mix of old and new folders";
        EXPECT_FALSE(QFileInfo::exists(path(RestoreJournal::fileName())));
        if (killed) {
            EXPECT_TRUE(printed.contains(u"上次的数据恢复"_s)) << qPrintable(printed);
        }
        if (!killed)
            break;
        ++kills;
    }
    // Every folder set aside and placed, the swap, the end and the clean-up.
    EXPECT_GT(kills, 2 * int(restoredFolders().size()) + 2);
}

TEST_F(RestoreJournalTest, AStartWithoutDatabaseWhileASetAsideFolderHoldsOneCreatesNone)
{
    // What an earlier version's interrupted restore left: no journal, data/ aside.
    ASSERT_TRUE(QDir().rename(path(u"data"_s), path(u"data.before-restore-20260101010101"_s)));
    QString printed;
    EXPECT_NE(start(&printed), 0);
    EXPECT_TRUE(printed.contains(u"data.before-restore-20260101010101/local.db"_s)) << qPrintable(printed);
    EXPECT_FALSE(QFileInfo::exists(path(u"data/local.db"_s)));

    // The same when only a backup of the log holds one.
    ASSERT_TRUE(QDir(path(u"data.before-restore-20260101010101"_s)).removeRecursively());
    EXPECT_NE(start(&printed), 0);
    EXPECT_TRUE(printed.contains(m_backup + u"/data/local.db"_s)) << qPrintable(printed);
    EXPECT_FALSE(QFileInfo::exists(path(u"data/local.db"_s)));
    // And for whatever opens the database in the program.
    QString error;
    EXPECT_FALSE(startSessionDatabase(restart(), &error));
    EXPECT_TRUE(error.contains(m_backup)) << qPrintable(error);
    EXPECT_FALSE(QFileInfo::exists(path(u"data/local.db"_s)));
}

TEST_F(RestoreJournalTest, TheHalfCopyOfAKilledBackupIsRemovedAtTheNextStart)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable),
               QStringList{u"backup"_s, m_home, m_target.path(), QString()}.join(u'\n'));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=RestoreChild.*"_s});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    const QString half = m_target.path() + u'/' + backupStamp(kWhen.addSecs(60));
    ASSERT_TRUE(QFileInfo(half).isDir());
    ASSERT_FALSE(QFileInfo::exists(half + u'/' + backupChecksumFileName()));

    QString printed;
    ASSERT_EQ(start(&printed), 0) << qPrintable(printed);
    EXPECT_FALSE(QFileInfo::exists(half));
    EXPECT_TRUE(printed.contains(half)) << qPrintable(printed);
    EXPECT_FALSE(QFileInfo::exists(path(BackupJournal::fileName())));
    // The whole backup made before stays.
    EXPECT_TRUE(QFileInfo(m_backup + u'/' + backupChecksumFileName()).isFile());
}

namespace {

int modeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

// Folders and files that hold data or secrets and that an earlier version (or
// a copy by hand) left readable by others are the owner's alone after a start.
TEST_F(RestoreJournalTest, AStartMakesTheDataTheOwnersAlone)
{
    writeFile(path(u"qindral.ini"_s), "[LocalParams]\r\n");
    ASSERT_TRUE(QDir().mkpath(path(u"temp"_s)));
    for (const QString &folder : {u"data"_s, u"temp"_s, u"视频照片"_s})
        ::chmod(QFile::encodeName(path(folder)).constData(), 0755);
    for (const QString &file : {u"data/local.db"_s, u"qindral.ini"_s})
        ::chmod(QFile::encodeName(path(file)).constData(), 0644);
    QString printed;
    ASSERT_EQ(start(&printed), 0) << qPrintable(printed);
    for (const QString &folder : {u"data"_s, u"temp"_s, u"视频照片"_s})
        EXPECT_EQ(modeOf(path(folder)), 0700) << qPrintable(folder);
    for (const QString &file : {u"data/local.db"_s, u"qindral.ini"_s})
        EXPECT_EQ(modeOf(path(file)), 0600) << qPrintable(file);

    // What the process creates from then on is its owner's alone.
    const mode_t before = ::umask(022);
    ASSERT_TRUE(repairProgramFolderAtStart(m_home, path(u"qindral.ini"_s)).ok);
    writeFile(path(u"导出文件/新.xml"_s), "x");
    EXPECT_EQ(modeOf(path(u"导出文件"_s)), 0700);
    EXPECT_EQ(modeOf(path(u"导出文件/新.xml"_s)), 0600);
    ::umask(before);
}

// The command-line tool deals with an interrupted restore as the program does,
// and says what it did.
TEST_F(RestoreJournalTest, TheCommandLineToolUndoesAnInterruptedRestoreAndSaysSo)
{
    const auto oldTree = foldersBelow(m_home);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QStringList{m_home, m_backup, u"5"_s}.join(u'\n'));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=RestoreChild.*"_s});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFileInfo::exists(path(RestoreJournal::fileName())));

    QTemporaryDir out;
    QProcess cli;
    startCli(cli, {u"export"_s, u"--home"_s, m_home, u"--user"_s, u"admin"_s, u"--number"_s, u"none"_s, u"--format"_s,
                   u"xml"_s, out.path() + u"/x.xml"_s});
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString printed = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_TRUE(printed.contains(u"已撤销"_s)) << qPrintable(printed);
    EXPECT_EQ(foldersBelow(m_home), oldTree);
    EXPECT_EQ(transcriptsIn(path(u"data/local.db"_s)), 3);
}

namespace {

// A program folder whose "sys" a restore of a server installation has
// swapped, its journal written up to the steps given.
void swapSysThrough(const QString &home, const QStringList &steps, RestoreJournal *journal)
{
    writeFile(home + u"/sys/old.ini"_s, "old");
    writeFile(RestoreJournal::preparedPath(home + u"/sys"_s, u"1"_s) + u"/new.ini"_s, "new");
    RestoreJournal::State state{u"1"_s, u"/backup"_s, true, {{u"sys"_s, home + u"/sys"_s, true}}, {}};
    QString error;
    ASSERT_TRUE(journal->begin(home, state, &error)) << qPrintable(error);
    ASSERT_TRUE(QDir().rename(home + u"/sys"_s, RestoreJournal::asidePath(home + u"/sys"_s, u"1"_s)));
    ASSERT_TRUE(QDir().rename(RestoreJournal::preparedPath(home + u"/sys"_s, u"1"_s), home + u"/sys"_s));
    for (const QString &step : steps)
        ASSERT_TRUE(journal->step(step, &error)) << qPrintable(error);
}

} // namespace

// The server database is restored after the folders: only a journal that says
// it was restored keeps the new folders; one that began it cannot know, puts
// the folders back and says so. While the restore runs, nobody touches it.
TEST(RestoreJournalServer, TheFoldersAreKeptOnlyWhenTheServerRestoreIsKnownToBeDone)
{
    const QStringList swapped = {RestoreJournal::prepared(), RestoreJournal::aside(u"sys"_s),
                                 RestoreJournal::placed(u"sys"_s), RestoreJournal::swapped(),
                                 RestoreJournal::serverBegin()};
    for (const bool done : {false, true}) {
        SCOPED_TRACE(done);
        QTemporaryDir home;
        auto journal = std::make_unique<RestoreJournal>();
        swapSysThrough(home.path(), done ? swapped + QStringList{RestoreJournal::serverDone()} : swapped,
                       journal.get());
        const RestoreRepair running = repairInterruptedRestore(home.path());
        EXPECT_FALSE(running.ok);
        EXPECT_TRUE(running.message.contains(u"正在进行数据恢复"_s)) << qPrintable(running.message);
        EXPECT_TRUE(QFileInfo::exists(home.path() + u"/sys/new.ini"_s));

        journal.reset(); // the process ends without finishing
        const RestoreRepair repaired = repairInterruptedRestore(home.path());
        EXPECT_TRUE(repaired.ok);
        EXPECT_EQ(QFileInfo::exists(home.path() + u"/sys/new.ini"_s), done);
        EXPECT_EQ(QFileInfo::exists(home.path() + u"/sys/old.ini"_s), !done);
        EXPECT_EQ(repaired.message.contains(u"服务器数据库的恢复可能已经完成"_s), !done)
            << qPrintable(repaired.message);
        EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"sys"_s});
    }
}
