#include "admin/backup.h"
#include "filebytes.h"

#include "core/database.h"
#include "core/gbkcodec.h"
#include "testhome.h"
#include "testserver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kWhen(QDate(2026, 3, 4), QTime(5, 6, 7));

// Every file below folder, relative path -> bytes.
std::map<QString, QByteArray> filesBelow(const QString &folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files[QDir(folder).relativeFilePath(file)] = fileBytes(file);
    }
    return files;
}

class Backup : public TestHome
{
protected:
    void SetUp() override
    {
        SQLITE_ONLY();
        TestHome::SetUp();
        ASSERT_TRUE(m_target.isValid());
        QString error;
        ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << qPrintable(error);
        m_db = m_session->database();
        // Committed rows that are still in the write-ahead log.
        Transaction tx(m_db);
        ASSERT_TRUE(tx.isActive());
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(Db::exec(m_db, u"insert into thxx(AJBH, thdx_xm, thnr) values(?, ?, ?)"_s,
                                 {u"A%1"_s.arg(i), u"张三"_s, QString(2000, QChar(u'问'))}));
        ASSERT_TRUE(tx.commit());
        writeFile(path(u"视频照片/2026/谈话.mp4"_s), QByteArray(5 * 1024 * 1024 + 17, 'v'));
        writeFile(path(u"视频照片/空.txt"_s), QByteArray());
    }
    void TearDown() override
    {
        m_db = {};
        TestHome::TearDown();
    }
    QString stampFolder() const { return m_target.path() + u'/' + backupStamp(kWhen); }

    QTemporaryDir m_target;
    QSqlDatabase m_db;
};

} // namespace

TEST_F(Backup, CopiesTheFolderWithTheLastCommittedDatabaseWhileAWriteIsInProgress)
{
    // Another write is under way while the backup runs: it must not be in the copy.
    Transaction writing(m_db);
    ASSERT_TRUE(writing.isActive());
    ASSERT_TRUE(Db::exec(m_db, u"insert into thxx(AJBH, thdx_xm) values('UNCOMMITTED', '李四')"_s));
    ASSERT_TRUE(Db::exec(m_db, u"delete from thxx where AJBH = 'A7'"_s));

    QList<BackupProgress> steps;
    const BackupResult result =
        backupProgramFolder(m_home, m_target.path() + u'/', kWhen, [&](const BackupProgress &p) {
            steps.append(p);
            return true;
        });
    writing.rollback();
    ASSERT_EQ(result.status, BackupResult::Status::Done) << qPrintable(result.error);
    EXPECT_EQ(result.backupFolder, stampFolder());
    EXPECT_EQ(backupStamp(kWhen), u"20260304050607"_s);
    for (const QString &journal : {u"-wal"_s, u"-shm"_s})
        EXPECT_FALSE(QFileInfo::exists(stampFolder() + u"/data/local.db"_s + journal));

    // Every other file is copied byte for byte; the journal files are not.
    auto source = filesBelow(m_home);
    for (const QString &db : {u"data/local.db"_s, u"data/local.db-wal"_s, u"data/local.db-shm"_s})
        source.erase(db);
    auto copied = filesBelow(stampFolder());
    copied.erase(u"data/local.db"_s);
    copied.erase(u"data/local.db-wal"_s);
    copied.erase(u"data/local.db-shm"_s);
    copied.erase(backupChecksumFileName());
    source.erase(backupLogFileName()); // written after the copy
    EXPECT_EQ(copied, source);
    EXPECT_TRUE(QFileInfo(stampFolder() + u"/视频照片/空.txt"_s).isFile());

    // The checksum list names every file of the copy with its true digest.
    QList<QPair<QString, QString>> sums;
    QString error;
    ASSERT_TRUE(readBackupChecksums(stampFolder(), &sums, &error)) << qPrintable(error);
    std::map<QString, QString> listed(sums.cbegin(), sums.cend());
    auto all = filesBelow(stampFolder());
    all.erase(backupChecksumFileName());
    EXPECT_EQ(listed.size(), all.size());
    for (const auto &[relative, bytes] : all) {
        ASSERT_TRUE(listed.count(relative)) << qPrintable(relative);
        EXPECT_EQ(listed[relative], fileSha256(stampFolder() + u'/' + relative)) << qPrintable(relative);
    }
    EXPECT_EQ(listed[u"视频照片/空.txt"_s], u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s);

    // The database copy: sound, and holding exactly what was committed.
    const QString copy = stampFolder() + u"/data/local.db"_s;
    ASSERT_TRUE(Db::openConnection(u"backup-copy"_s, copy, nullptr));
    {
        QSqlDatabase db = QSqlDatabase::database(u"backup-copy"_s, false);
        EXPECT_EQ(Db::scalar(db, u"pragma integrity_check"_s).toString(), u"ok"_s);
        EXPECT_EQ(Db::scalar(db, u"select count(*) from thxx"_s).toInt(), 200);
        EXPECT_EQ(Db::scalar(db, u"select count(*) from thxx where AJBH in ('UNCOMMITTED')"_s).toInt(), 0);
        EXPECT_EQ(Db::scalar(db, u"select count(*) from thxx where AJBH = 'A7'"_s).toInt(), 1);
        EXPECT_EQ(Db::scalar(db, u"select count(*) from sysuser where YHBH = 'admin'"_s).toInt(), 1);
    }
    Db::closeConnection(u"backup-copy"_s);

    // Progress counted up to the totals.
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.back().filesDone, steps.back().filesTotal);
    EXPECT_EQ(steps.back().bytesDone, steps.back().bytesTotal);
    EXPECT_EQ(steps.back().filesDone, qint64(listed.size()));
    EXPECT_GT(steps.back().bytesTotal, 5 * 1024 * 1024);

    // One log line: the chosen folder with the stamp right after its separator.
    EXPECT_EQ(Gbk::readTextFile(path(backupLogFileName())), m_target.path() + u"/20260304050607\r\n"_s);
}

TEST_F(Backup, TheLogGetsOneLineMoreForEveryBackup)
{
    ASSERT_EQ(backupProgramFolder(m_home, m_target.path(), kWhen).status, BackupResult::Status::Done);
    ASSERT_EQ(backupProgramFolder(m_home, m_target.path(), kWhen.addSecs(1)).status, BackupResult::Status::Done);
    EXPECT_EQ(Gbk::readTextFile(path(backupLogFileName())),
              m_target.path() + u"/20260304050607\r\n"_s + m_target.path() + u"/20260304050608\r\n"_s);
    // The second copy holds the log as it was before its own line.
    EXPECT_EQ(Gbk::readTextFile(m_target.path() + u"/20260304050608/"_s + backupLogFileName()),
              m_target.path() + u"/20260304050607\r\n"_s);
    // The same second again: the existing copy is not touched.
    const BackupResult again = backupProgramFolder(m_home, m_target.path(), kWhen);
    EXPECT_EQ(again.status, BackupResult::Status::Failed);
    EXPECT_TRUE(again.error.contains(u"已存在"_s)) << qPrintable(again.error);
    EXPECT_TRUE(QFileInfo(stampFolder() + u"/data/local.db"_s).isFile());
    EXPECT_EQ(Gbk::readTextFile(path(backupLogFileName())).count(u'\n'), 2);
}

TEST_F(Backup, ACancelledBackupLeavesNothing)
{
    // Cancelled at the scan, after the database, and in the middle of the large file.
    for (int stopAt : {0, 1, 3}) {
        SCOPED_TRACE(stopAt);
        int calls = 0;
        const BackupResult result = backupProgramFolder(m_home, m_target.path(), kWhen, [&](const BackupProgress &p) {
            ++calls;
            return stopAt == 3 ? p.bytesDone < p.bytesTotal / 2 : calls <= stopAt;
        });
        EXPECT_EQ(result.status, BackupResult::Status::Cancelled);
        EXPECT_TRUE(QDir(m_target.path()).isEmpty()) << qPrintable(m_target.path());
        EXPECT_FALSE(QFileInfo::exists(path(backupLogFileName())));
    }
}

// The database is copied a little at a time, so a cancel takes effect in the
// middle of it too.
TEST_F(Backup, ACancelDuringTheDatabaseCopyStopsItAndLeavesNothing)
{
    qint64 stoppedAt = -1, databaseShare = -1;
    const BackupResult result = backupProgramFolder(m_home, m_target.path(), kWhen, [&](const BackupProgress &p) {
        if (p.filesDone == 0 && p.bytesDone > 0) {
            stoppedAt = p.bytesDone;
            return false;
        }
        return true;
    });
    EXPECT_EQ(result.status, BackupResult::Status::Cancelled);
    EXPECT_TRUE(QDir(m_target.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(backupLogFileName())));
    // Stopped before the whole database was read.
    databaseShare =
        Db::scalar(m_db, u"pragma page_count"_s).toLongLong() * Db::scalar(m_db, u"pragma page_size"_s).toLongLong();
    EXPECT_GT(stoppedAt, 0);
    EXPECT_LT(stoppedAt, databaseShare);
}

TEST_F(Backup, ATargetInsideTheProgramFolderOrMissingIsRefused)
{
    for (const QString &chosen : QStringList{m_home, m_home + u"/"_s, path(u"视频照片"_s), path(u"视频照片/2026/"_s)}) {
        SCOPED_TRACE(qPrintable(chosen));
        const BackupResult result = backupProgramFolder(m_home, chosen, kWhen);
        EXPECT_EQ(result.status, BackupResult::Status::InsideProgramFolder);
        EXPECT_FALSE(result.error.isEmpty());
    }
    // Through a link that leads into it, too.
    ASSERT_TRUE(QFile::link(path(u"sys"_s), m_target.path() + u"/sys-link"_s));
    EXPECT_EQ(backupProgramFolder(m_home, m_target.path() + u"/sys-link"_s, kWhen).status,
              BackupResult::Status::InsideProgramFolder);
    EXPECT_FALSE(QFileInfo::exists(path(backupStamp(kWhen))));
    EXPECT_FALSE(QFileInfo::exists(path(u"视频照片/"_s + backupStamp(kWhen))));

    for (const QString &chosen : QStringList{QString(), m_target.path() + u"/gone/"_s, path(u"视频照片/空.txt"_s)})
        EXPECT_EQ(backupProgramFolder(m_home, chosen, kWhen).status, BackupResult::Status::FolderMissing)
            << qPrintable(chosen);
    EXPECT_FALSE(QFileInfo::exists(path(backupLogFileName())));
    // A folder beside the program folder whose name starts the same is not inside it.
    QDir().mkpath(m_home + u"-backups"_s);
    const BackupResult beside = backupProgramFolder(m_home, m_home + u"-backups"_s, kWhen);
    EXPECT_EQ(beside.status, BackupResult::Status::Done) << qPrintable(beside.error);
    QDir(m_home + u"-backups"_s).removeRecursively();
}

TEST_F(Backup, ADamagedDatabaseFailsWithTheReasonAndLeavesNothing)
{
    m_db = {};
    m_session.reset(); // closes the shared connection
    restart();
    QFile::remove(path(u"data/local.db-wal"_s));
    QFile::remove(path(u"data/local.db-shm"_s));
    writeFile(path(u"data/local.db"_s), QByteArray(8192, 'x'));
    const BackupResult result = backupProgramFolder(m_home, m_target.path(), kWhen);
    EXPECT_EQ(result.status, BackupResult::Status::Failed);
    EXPECT_TRUE(result.error.contains(u"data/local.db"_s)) << qPrintable(result.error);
    EXPECT_TRUE(QDir(m_target.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(backupLogFileName())));
}

namespace {

int modeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

// What an interrupted restore leaves in the program folder is never copied,
// whatever the folders hold.
TEST_F(Backup, LeftOversOfARestoreAreNotCopied)
{
    writeFile(path(u"data.before-restore-20260101010101/local.db"_s), QByteArray(4096, 'o'));
    writeFile(path(u"视频照片.restoring-20260101010101/大.mp4"_s), QByteArray(1000, 'r'));
    writeFile(path(u"sys.interrupted-20260101010101/dwsz.ini"_s), "[UnitInfo]\n");
    writeFile(path(u"restore.journal.new"_s), "x");
    // A folder of the user's whose name only looks alike is copied.
    writeFile(path(u"视频照片/a.restoring-b/c.txt"_s), "c");
    ASSERT_EQ(backupProgramFolder(m_home, m_target.path(), kWhen).status, BackupResult::Status::Done);
    const QStringList top = QDir(stampFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &name : top)
        EXPECT_FALSE(name.contains(u"-2026"_s) || name.startsWith(u"restore."_s)) << qPrintable(name);
    EXPECT_EQ(fileBytes(stampFolder() + u"/视频照片/a.restoring-b/c.txt"_s), "c");
    EXPECT_FALSE(fileBytes(stampFolder() + u"/backup.sha256"_s).contains("20260101010101"));
}

// A backup and everything in it are the owner's alone, whatever the modes of
// the program folder's files.
TEST_F(Backup, TheCopyIsReadableByItsOwnerOnly)
{
    ASSERT_TRUE(QFile::setPermissions(path(u"sys/dwsz.ini"_s), QFile::permissions(path(u"sys/dwsz.ini"_s)) |
                                                                   QFile::ReadOther | QFile::ReadGroup));
    ::chmod(QFile::encodeName(path(u"视频照片"_s)).constData(), 0755);
    ASSERT_EQ(backupProgramFolder(m_home, m_target.path(), kWhen).status, BackupResult::Status::Done);
    EXPECT_EQ(modeOf(stampFolder()), 0700);
    for (const QString &folder : {u"data"_s, u"sys"_s, u"视频照片"_s, u"视频照片/2026"_s})
        EXPECT_EQ(modeOf(stampFolder() + u'/' + folder), 0700) << qPrintable(folder);
    EXPECT_EQ(modeOf(stampFolder() + u"/data/local.db"_s), 0600);
    EXPECT_EQ(modeOf(stampFolder() + u"/sys/dwsz.ini"_s) & 077, 0);
    EXPECT_EQ(modeOf(stampFolder() + u"/视频照片/2026/谈话.mp4"_s) & 077, 0);
}

// A folder that is a link to a data disk is backed up with what it holds, and
// the copy says so; a link to a folder further down fails the backup.
TEST_F(Backup, ALinkedFolderIsCopiedWithItsFilesAndALinkFurtherDownIsRefused)
{
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    ASSERT_TRUE(QDir().rename(path(u"视频照片"_s), disk.path() + u"/recordings"_s));
    ASSERT_TRUE(QFile::link(disk.path() + u"/recordings"_s, path(u"视频照片"_s)));
    const BackupResult made = backupProgramFolder(m_home, m_target.path(), kWhen);
    ASSERT_EQ(made.status, BackupResult::Status::Done) << qPrintable(made.error);
    const QString copy = stampFolder() + u"/视频照片"_s;
    EXPECT_FALSE(QFileInfo(copy).isSymLink());
    EXPECT_EQ(fileBytes(copy + u"/2026/谈话.mp4"_s).size(), 5 * 1024 * 1024 + 17);
    EXPECT_TRUE(fileBytes(stampFolder() + u"/backup.sha256"_s).contains("  视频照片/2026/谈话.mp4\n"));
    ASSERT_EQ(made.notes.size(), 1);
    EXPECT_TRUE(made.notes[0].contains(disk.path() + u"/recordings"_s)) << qPrintable(made.notes[0]);
    EXPECT_TRUE(Gbk::readTextFile(stampFolder() + u'/' + backupNotesFileName()).contains(u"视频照片"_s));

    // A link to a folder inside a folder might lead anywhere, even above itself.
    ASSERT_TRUE(QDir().mkpath(path(u"法律法规"_s)));
    ASSERT_TRUE(QFile::link(u"/"_s, path(u"法律法规/root"_s)));
    const BackupResult refused = backupProgramFolder(m_home, m_target.path(), kWhen.addSecs(1));
    EXPECT_EQ(refused.status, BackupResult::Status::Failed);
    EXPECT_TRUE(refused.error.contains(u"法律法规/root"_s)) << qPrintable(refused.error);
    EXPECT_FALSE(QFileInfo::exists(m_target.path() + u"/20260304050608"_s));
    EXPECT_EQ(Gbk::readTextFile(path(backupLogFileName())).count(u'\n'), 1);
}
