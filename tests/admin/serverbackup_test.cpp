/*
 * Checks that backing up and restoring a program folder carries the PostgreSQL database along with
 * the files, and that a refusal, failure or cancel leaves both as they were. The first group of
 * tests runs against a real server: transcripts and a recording are backed up to a temporary
 * folder, changed, and then restored or deliberately not restored. The backup holds one state and
 * the live installation another, so each comparison tells which of the two won. The second group
 * needs no server: shell scripts or an empty directory on PATH take the place of the client tools,
 * which shows what those tools are handed and how their errors come back.
 */
#include "admin/backup.h"
#include "admin/restore.h"
#include "admin/serverdump.h"
#include "filebytes.h"
#include "scopedenv.h"

#include "core/database.h"
#include "core/gbkcodec.h"
#include "core/serverdatabase.h"
#include "testhome.h"
#include "testserver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Fixed, because the backup folder is named after it: 5:06:07 on 4 March 2026 gives
// 20260304050607, the name expected in the backup log.
const QDateTime kWhen(QDate(2026, 3, 4), QTime(5, 6, 7));

// An installation on the server with two transcripts and a recording.
class ServerBackup : public TestHome
{
protected:
    // The settings are read from the started session and must name a server: a restore called
    // without them treats the installation as one that keeps its data in SQLite.
    void SetUp() override
    {
        SERVER_ONLY();
        TestHome::SetUp();
        ASSERT_TRUE(m_target.isValid());
        QString error;
        ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << qPrintable(error);
        ASSERT_TRUE(
            Db::exec(m_session->database(), u"insert into thxx(AJBH, thdx_xm) values('A1', '张三'), ('A2', '李四')"_s));
        writeFile(path(u"视频照片/谈话.mp4"_s), QByteArray(300000, 'v'));
        m_settings = sessionDatabaseSettings(*m_session);
        ASSERT_TRUE(m_settings.isServer());
    }
    // Leaves the backup with A1 张三 and A2 李四 and the live database with A2 赵六 and A3 王五, so
    // insert, delete and update each show in a comparison. The recording differs in length as well
    // as content. A failed ASSERT here ends only this helper, not the test that called it.
    void makeBackupAndChangeEverything()
    {
        const BackupResult made = backupProgramFolder(m_home, m_target.path(), kWhen, {}, m_settings);
        ASSERT_EQ(made.status, BackupResult::Status::Done) << qPrintable(made.error);
        m_backup = made.backupFolder;
        // Work after the backup: a transcript more, one gone, one changed, a recording changed.
        ASSERT_TRUE(Db::exec(m_session->database(), u"insert into thxx(AJBH, thdx_xm) values('A3', '王五')"_s));
        ASSERT_TRUE(Db::exec(m_session->database(), u"delete from thxx where AJBH = 'A1'"_s));
        ASSERT_TRUE(Db::exec(m_session->database(), u"update thxx set thdx_xm = '赵六' where AJBH = 'A2'"_s));
        writeFile(path(u"视频照片/谈话.mp4"_s), QByteArray(1000, 'w'));
        // No connection of the session stays open into the restore. The next call of database()
        // has to connect again, as transcripts() does afterwards.
        m_session->connection.drop();
    }
    // The transcripts as "number name" lines.
    QStringList transcripts()
    {
        // The order is fixed by AJBH, since callers compare the whole list. A failed query is
        // reported here and gives an empty list.
        QSqlQuery q(m_session->database());
        EXPECT_TRUE(Db::run(q, u"select AJBH, thdx_xm from thxx order by AJBH"_s));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + u' ' + q.value(1).toString();
        return rows;
    }
    // Meaningful only once m_backup is set, by makeBackupAndChangeEverything() or by the test
    // itself.
    QString dump() const { return m_backup + u'/' + serverDumpFileName(); }

    QTemporaryDir m_target;
    DatabaseSettings m_settings;
    QString m_backup;
};

} // namespace

TEST_F(ServerBackup, TheServerDatabaseIsBackedUpWithTheFolderAndRestoredAsItWas)
{
    // This test makes its own backup instead of using the helper, because it needs the progress
    // reports.
    QList<BackupProgress> steps;
    const BackupResult made = backupProgramFolder(
        m_home, m_target.path(), kWhen,
        [&](const BackupProgress &p) {
            steps.append(p);
            return true;
        },
        m_settings);
    ASSERT_EQ(made.status, BackupResult::Status::Done) << qPrintable(made.error);
    m_backup = made.backupFolder;

    // The dump is in the copy, private, and listed with its digest like every file.
    ASSERT_TRUE(QFileInfo(dump()).isFile());
    EXPECT_EQ(QFileInfo(dump()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    QList<QPair<QString, QString>> sums;
    ASSERT_TRUE(readBackupChecksums(m_backup, &sums));
    // Maps each listed file to its digest. The presence of the dump is asserted before at() is
    // used, which would throw on a missing key.
    const std::map<QString, QString> listed(sums.cbegin(), sums.cend());
    ASSERT_TRUE(listed.count(serverDumpFileName()));
    EXPECT_EQ(listed.at(serverDumpFileName()), fileSha256(dump()));
    EXPECT_TRUE(listed.count(u"视频照片/谈话.mp4"_s));
    EXPECT_EQ(serverDumpProblem(dump()), QString());
    // The dump was one step of the count.
    EXPECT_TRUE(std::any_of(steps.cbegin(), steps.cend(), [](const BackupProgress &p) { return p.serverDatabase; }));
    ASSERT_FALSE(steps.isEmpty());
    // The last report must have counted exactly the files in the checksum list, the dump among
    // them, and have reached both totals.
    EXPECT_EQ(steps.back().filesDone, qint64(listed.size()));
    EXPECT_EQ(steps.back().filesDone, steps.back().filesTotal);
    EXPECT_EQ(steps.back().bytesDone, steps.back().bytesTotal);
    EXPECT_EQ(Gbk::readTextFile(path(backupLogFileName())), m_target.path() + u"/20260304050607\r\n"_s);

    ASSERT_TRUE(Db::exec(m_session->database(), u"insert into thxx(AJBH, thdx_xm) values('A3', '王五')"_s));
    ASSERT_TRUE(Db::exec(m_session->database(), u"delete from thxx where AJBH = 'A1'"_s));
    ASSERT_TRUE(Db::exec(m_session->database(), u"update thxx set thdx_xm = '赵六' where AJBH = 'A2'"_s));
    writeFile(path(u"视频照片/谈话.mp4"_s), QByteArray(1000, 'w'));
    m_session->connection.drop();

    QList<RestoreProgress::Stage> stages;
    const RestoreResult restored = restoreProgramFolder(
        m_home, m_backup,
        [&](const RestoreProgress &p) {
            // Repeated reports of one stage are folded into one entry, so the list holds only the
            // changes of stage. Swapping can still appear twice, because Database lies between.
            if (stages.isEmpty() || stages.back() != p.stage)
                stages.append(p.stage);
            return true;
        },
        m_settings);
    ASSERT_TRUE(restored.ok) << qPrintable(restored.folder + u": "_s + restored.error);
    // All three changes are undone: A1 is back, A2 has its old name and A3 is gone.
    EXPECT_EQ(transcripts(), (QStringList{u"A1 张三"_s, u"A2 李四"_s}));
    EXPECT_EQ(fileBytes(path(u"视频照片/谈话.mp4"_s)), QByteArray(300000, 'v'));
    // The server database after the folders are in place; the clean-up after it.
    using Stage = RestoreProgress::Stage;
    EXPECT_EQ(stages,
              (QList<Stage>{Stage::Checking, Stage::Copying, Stage::Swapping, Stage::Database, Stage::Swapping}));
    // The dump stays in the copy; nothing prepared or set aside is left behind.
    EXPECT_FALSE(QFileInfo::exists(path(serverDumpFileName())));
    for (const QString &name : QDir(m_home).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_FALSE(name.contains(u".restoring-"_s) || name.contains(u".before-restore-"_s)) << qPrintable(name);
    // The program works on the restored database: a new transcript gets the next number.
    EXPECT_TRUE(Db::exec(m_session->database(), u"insert into thxx(AJBH, thdx_xm) values('A4', '孙七')"_s));
}

TEST_F(ServerBackup, ACopyWithoutASoundDumpIsRefusedAndNothingChanges)
{
    makeBackupAndChangeEverything();
    // The sound dump and list are kept in memory so that each case can damage the copy and the
    // loop can mend it before the next one.
    const QByteArray goodDump = fileBytes(dump());
    const QByteArray goodSums = fileBytes(m_backup + u'/' + backupChecksumFileName());
    // The checksum list with the dump's line replaced (or left out when line is empty).
    const auto relist = [&](const QByteArray &line) {
        QByteArray sums;
        // split() takes the newlines off, so kept lines get theirs back, and the empty piece after
        // the last newline is skipped. A replacement is inserted as given and must bring its own
        // newline.
        for (const QByteArray &l : goodSums.split('\n'))
            if (!l.isEmpty())
                sums += (l.endsWith(serverDumpFileName().toUtf8()) ? line : l + '\n');
        writeFile(m_backup + u'/' + backupChecksumFileName(), sums);
    };
    const struct
    {
        // Each case damages the copy, then names the folder and a part of the reason the refusal
        // must report. A bad dump is reported under "data"; a copy that has no server database at
        // all is reported under the backup folder itself.
        const char *what;
        std::function<void()> damage;
        QString folder;
        QString reasonPart;
    } cases[] = {
        {"one byte changed",
         [&] {
             QByteArray bytes = goodDump;
             // XOR with a non-zero value is certain to change the byte, and the length stays the
             // same. The list still holds the old digest, so the two no longer agree.
             bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
             writeFile(dump(), bytes);
         },
         u"data"_s, u"校验值不符"_s},
        {"dump missing", [&] { QFile::remove(dump()); }, u"data"_s, u"缺少服务器数据库文件"_s},
        {"not an archive, listed with its digest",
         [&] {
             writeFile(dump(), "PGDMP but not really");
             // With the new digest listed the checksum agrees, so the refusal has to come from
             // reading the archive. The line is the digest, two spaces and the file name.
             relist(fileSha256(dump()).toLatin1() + "  " + serverDumpFileName().toUtf8() + '\n');
         },
         u"data"_s, u"无法读取"_s},
        {"a copy of an SQLite installation",
         [&] {
             // Both the file and its line go, so the copy agrees with its own list. In the "dump
             // missing" case the line stays and the file is known to be lacking.
             QFile::remove(dump());
             relist({});
         },
         m_backup, u"不含服务器数据库"_s},
    };
    // Taken after the backup and the changes, so it is the state every refused restore below must
    // leave behind.
    const auto before = treeBelow(m_home);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        const RestoreResult result = restoreProgramFolder(m_home, m_backup, {}, m_settings);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.folder, c.folder);
        EXPECT_TRUE(result.error.contains(c.reasonPart)) << qPrintable(result.error);
        EXPECT_TRUE(treeBelow(m_home) == before);
        EXPECT_EQ(transcripts(), (QStringList{u"A2 赵六"_s, u"A3 王五"_s}));
        writeFile(dump(), goodDump);
        writeFile(m_backup + u'/' + backupChecksumFileName(), goodSums);
    }
    // Without pg_restore the copy is refused before anything is read.
    {
        QTemporaryDir empty;
        // PATH names an empty directory, so pg_restore cannot be found even where it is installed.
        // The dump itself is sound again at this point.
        ScopedEnv noTools("PATH", empty.path());
        const RestoreResult result = restoreProgramFolder(m_home, m_backup, {}, m_settings);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(u"pg_restore"_s) && result.error.contains(u"postgresql-client"_s))
            << qPrintable(result.error);
        EXPECT_TRUE(treeBelow(m_home) == before);
    }
    // A dump on an installation that keeps its data in SQLite is refused as well.
    const RestoreResult onSqlite = restoreProgramFolder(m_home, m_backup);
    EXPECT_FALSE(onSqlite.ok);
    EXPECT_TRUE(onSqlite.error.contains(u"服务器数据库的备份"_s)) << qPrintable(onSqlite.error);
    EXPECT_TRUE(treeBelow(m_home) == before);
}

// pg_restore fails half-way (a view made since depends on a table it must
// drop): its transaction leaves the database as it was, and the folders
// already swapped in go back.
TEST_F(ServerBackup, AFailingDatabaseRestoreLeavesTheDatabaseAndTheFoldersAsTheyWere)
{
    makeBackupAndChangeEverything();
    ASSERT_TRUE(Db::exec(m_session->database(), u"create view thxx_names as select AJBH from thxx"_s));
    // Creating the view opened the connection again after the helper had dropped it.
    m_session->connection.drop();
    const auto before = treeBelow(m_home);
    const RestoreResult result = restoreProgramFolder(m_home, m_backup, {}, m_settings);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.folder, u"data"_s);
    EXPECT_TRUE(result.error.contains(u"数据库未作改动"_s)) << qPrintable(result.error);
    EXPECT_TRUE(result.error.contains(u"thxx_names"_s)) << qPrintable(result.error);
    // The whole tree is compared, so a prepared or set-aside folder left behind would fail here
    // too.
    EXPECT_TRUE(treeBelow(m_home) == before);
    EXPECT_EQ(transcripts(), (QStringList{u"A2 赵六"_s, u"A3 王五"_s}));
    // The view still works and counts the two live transcripts, A2 and A3, so the failed restore
    // dropped neither it nor its table.
    EXPECT_EQ(Db::scalar(m_session->database(), u"select count(*) from thxx_names"_s).toInt(), 2);
}

// pg_dump waits for a lock another workstation holds; a cancel meanwhile kills
// it and leaves nothing.
TEST_F(ServerBackup, ACancelDuringTheDumpKillsPgDumpAndLeavesNothing)
{
    const QString lockerName = u"locker"_s;
    QString error;
    ASSERT_TRUE(Db::openConnection(lockerName, m_settings, &error)) << qPrintable(error);
    {
        // The false keeps Qt from opening the connection again. The handle lives in this block so
        // that it is gone before closeConnection() runs.
        QSqlDatabase locker = QSqlDatabase::database(lockerName, false);
        ASSERT_TRUE(locker.transaction());
        // pg_dump takes an access share lock on each table it dumps, and this mode conflicts even
        // with that. The lock lasts until the transaction ends, at the rollback below.
        ASSERT_TRUE(Db::exec(locker, u"lock table thxx in access exclusive mode"_s, {}, &error)) << qPrintable(error);
        const QString waiting =
            u"select count(*) from pg_stat_activity where wait_event_type = 'Lock' and datname = current_database()"_s;
        int dumpSteps = 0;
        // Stays -1 if the backup never reports the database step, which the check for 1 below
        // tells apart from a cancel with nobody waiting (0).
        int waitingAtCancel = -1;
        const BackupResult result = backupProgramFolder(
            m_home, m_target.path(), kWhen,
            [&](const BackupProgress &p) {
                if (!p.serverDatabase)
                    return true;
                // Asked outside the locker's transaction, which sees one snapshot of the activity.
                waitingAtCancel = Db::scalar(m_session->database(), waiting).toInt();
                // True lets the dump go on. With counts of 0, 0 and 1 the answers are true, true
                // and false, so the cancel comes once pg_dump is seen waiting. The 200th call
                // cancels in any case, so a dump that never waits fails the test instead of
                // hanging it.
                return ++dumpSteps < 200 && waitingAtCancel == 0;
            },
            m_settings);
        EXPECT_EQ(result.status, BackupResult::Status::Cancelled) << qPrintable(result.error);
        EXPECT_EQ(waitingAtCancel, 1); // pg_dump was running, waiting for the lock
        EXPECT_TRUE(QDir(m_target.path()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path(backupLogFileName())));
        // The killed pg_dump's session goes away.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Db::scalar(m_session->database(), waiting).toInt() == 0; }, 10000));
        locker.rollback();
    }
    Db::closeConnection(lockerName);
}

// pg_dump and pg_restore as stand-ins that record what they were given.
class ServerTools : public ::testing::Test
{
protected:
    // The name and password are awkward on purpose of the checks below: the name holds a quote and
    // something that reads like a second connection setting, the password a colon and a backslash,
    // both special in a passfile.
    void SetUp() override
    {
        ASSERT_TRUE(m_bin.isValid());
        m_settings.engine = DatabaseEngine::PostgreSQL;
        m_settings.host = u"db.office.example"_s;
        m_settings.port = 5433;
        m_settings.user = u"qindral"_s;
        m_settings.name = u"bl' host=other"_s;
        m_settings.password = u"S3cr:et\\pw"_s;
    }
    // A tool that writes its arguments, environment and passfile beside it,
    // then fails with the text of a pg_dump older than the server.
    void makeTool(const QString &name)
    {
        const QString script = m_bin.filePath(name);
        writeFile(script, "#!/bin/sh\n"
                          "PATH=/usr/bin:/bin\n"
                          "out=$(dirname \"$0\")\n"
                          "printf '%s\\n' \"$@\" > \"$out/args\"\n"
                          "env > \"$out/env\"\n"
                          "cat \"$PGPASSFILE\" > \"$out/passfile\"\n"
                          "stat -c %a \"$PGPASSFILE\" > \"$out/mode\"\n"
                          "echo 'pg_dump: error: aborting because of server version mismatch' >&2\n"
                          "echo 'pg_dump: detail: server version: 17.2; pg_dump version: 15.20' >&2\n"
                          "exit 1\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString recorded(const QString &name) const { return QString::fromUtf8(fileBytes(m_bin.filePath(name))); }

    // Serves as the PATH directory and also receives the tools' records and the dump file.
    QTemporaryDir m_bin;
    DatabaseSettings m_settings;
};

TEST_F(ServerTools, ThePasswordGoesOnlyIntoAPrivatePassfileAndTheToolsReasonIsShown)
{
    makeTool(u"pg_dump"_s);
    makeTool(u"pg_restore"_s);
    ScopedEnv path("PATH", m_bin.path());
    // libpq prefers PGPASSWORD to a passfile, so a value inherited from the caller's environment
    // must not reach the tool.
    ScopedEnv ambient("PGPASSWORD", u"ambient"_s);
    const QString file = m_bin.filePath(u"out.dump"_s);
    const ToolResult dumped = dumpServerDatabase(m_settings, file);
    EXPECT_EQ(dumped.status, ToolResult::Status::Failed);
    EXPECT_TRUE(dumped.error.contains(u"server version mismatch"_s)) << qPrintable(dumped.error);
    EXPECT_TRUE(dumped.error.contains(u"server version: 17.2; pg_dump version: 15.20"_s)) << qPrintable(dumped.error);
    EXPECT_FALSE(dumped.error.contains(m_settings.password));
    EXPECT_FALSE(QFileInfo::exists(file)); // a failed dump leaves no file

    for (const QString &tool : {u"pg_dump"_s, u"pg_restore"_s}) {
        SCOPED_TRACE(qPrintable(tool));
        if (tool == u"pg_restore") {
            // The failed dump left no file, so the restore needs one put there.
            writeFile(file, "dump");
            const ToolResult restored = restoreServerDatabase(m_settings, file);
            EXPECT_EQ(restored.status, ToolResult::Status::Failed);
            EXPECT_TRUE(restored.error.contains(u"未作改动"_s)) << qPrintable(restored.error);
            EXPECT_TRUE(recorded(u"args"_s).contains(u"--single-transaction\n"_s));
            EXPECT_TRUE(recorded(u"args"_s).endsWith(file + u'\n'));
        }
        // Each setting its own argument; the name quoted so that it names a database only.
        const QString args = recorded(u"args"_s);
        EXPECT_TRUE(args.contains(u"--host\ndb.office.example\n--port\n5433\n--username\nqindral\n"_s))
            << qPrintable(args);
        // libpq reads a dbname containing "=" as a whole connection string. Unquoted, the part
        // after the space would set another host; with the inner quote escaped it stays part of
        // the name.
        EXPECT_TRUE(args.contains(u"--dbname\ndbname='bl\\' host=other'\n"_s)) << qPrintable(args);
        EXPECT_FALSE(args.contains(u"S3cr"_s));
        const QString env = recorded(u"env"_s);
        EXPECT_FALSE(env.contains(u"S3cr"_s));
        EXPECT_FALSE(env.contains(u"PGPASSWORD="_s));
        // The fields are host, port, database, user and password. The first four are wildcards,
        // and the colon and backslash in the password are escaped so that they do not end or alter
        // the field.
        EXPECT_EQ(recorded(u"passfile"_s), u"*:*:*:*:S3cr\\:et\\\\pw\n"_s);
        // libpq ignores a passfile that group or others can access, so any wider mode would lose
        // the password.
        EXPECT_EQ(recorded(u"mode"_s), u"600\n"_s);
        // The passfile is gone once the tool has ended.
        const QString passfile = env.section(u"PGPASSFILE="_s, 1).section(u'\n', 0, 0);
        // Without a path the next check would pass without having looked at any file.
        EXPECT_FALSE(passfile.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(passfile)) << qPrintable(passfile);
    }
}

TEST_F(ServerTools, MissingClientToolsAreNamedWithTheirPackage)
{
    ScopedEnv path("PATH", m_bin.path());
    const QString file = m_bin.filePath(u"out.dump"_s);
    const ToolResult dumped = dumpServerDatabase(m_settings, file);
    EXPECT_EQ(dumped.status, ToolResult::Status::Failed);
    EXPECT_TRUE(dumped.error.contains(u"pg_dump"_s) && dumped.error.contains(u"postgresql-client"_s))
        << qPrintable(dumped.error);
    EXPECT_FALSE(QFileInfo::exists(file));
    // Puts a file in place, so that what is lacking for the next two calls is the tool and not the
    // dump.
    writeFile(file, "dump");
    const QString unread = serverDumpProblem(file);
    EXPECT_TRUE(unread.contains(u"pg_restore"_s) && unread.contains(u"postgresql-client"_s)) << qPrintable(unread);
    const ToolResult restored = restoreServerDatabase(m_settings, file);
    EXPECT_TRUE(restored.error.contains(u"pg_restore"_s) && restored.error.contains(u"postgresql-client"_s))
        << qPrintable(restored.error);

    // Through the backup: it fails with that reason and leaves nothing.
    QTemporaryDir home, target;
    writeFile(home.filePath(u"sys/dwsz.ini"_s), "[UnitInfo]\r\n");
    const BackupResult backup = backupProgramFolder(home.path(), target.path(), kWhen, {}, m_settings);
    EXPECT_EQ(backup.status, BackupResult::Status::Failed);
    EXPECT_TRUE(backup.error.contains(u"postgresql-client"_s)) << qPrintable(backup.error);
    EXPECT_TRUE(QDir(target.path()).isEmpty());
    // A failed backup must not be entered in the log either.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(backupLogFileName())));
}
