#include "admin/backup.h"
#include "admin/restore.h"
#include "filebytes.h"

#include "core/clock.h"
#include "core/database.h"
#include "testhome.h"
#include "testserver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kWhen(QDate(2026, 3, 4), QTime(5, 6, 7));

class Restore : public TestHome
{
protected:
    void SetUp() override
    {
        SQLITE_ONLY();
        TestHome::SetUp();
        ASSERT_TRUE(m_target.isValid());
        QString error;
        ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << qPrintable(error);
        ASSERT_TRUE(Db::exec(m_session->database(), u"insert into thxx(AJBH) values('A1'),('A2')"_s));
        writeFile(path(u"视频照片/谈话.mp4"_s), QByteArray(300000, 'v'));
        const BackupResult made = backupProgramFolder(m_home, m_target.path(), kWhen);
        ASSERT_EQ(made.status, BackupResult::Status::Done) << qPrintable(made.error);
        m_backup = made.backupFolder;

        // Work after the backup: a transcript more, a recording changed, a recording added.
        ASSERT_TRUE(Db::exec(m_session->database(), u"insert into thxx(AJBH) values('A3')"_s));
        writeFile(path(u"视频照片/谈话.mp4"_s), QByteArray(1000, 'w'));
        writeFile(path(u"视频照片/后来.mp4"_s), QByteArray(10, 'n'));
        m_session->connection.drop();
    }
    int transcripts() { return Db::scalar(m_session->database(), u"select count(*) from thxx"_s).toInt(); }

    QTemporaryDir m_target;
    QString m_backup;
};

} // namespace

TEST_F(Restore, AGoodBackupIsPutBackAndWhatItLacksStays)
{
    const RestoreResult result = restoreProgramFolder(m_home, m_backup);
    ASSERT_TRUE(result.ok) << qPrintable(result.folder + u": "_s + result.error);
    EXPECT_EQ(fileBytes(path(u"视频照片/谈话.mp4"_s)), QByteArray(300000, 'v'));
    EXPECT_EQ(fileBytes(path(u"视频照片/后来.mp4"_s)), QByteArray(10, 'n'));
    EXPECT_EQ(fileBytes(path(u"sys/zdxx.ini"_s)), fileBytes(m_backup + u"/sys/zdxx.ini"_s));
    EXPECT_EQ(transcripts(), 2);
    EXPECT_EQ(Db::scalar(m_session->database(), u"pragma integrity_check"_s).toString(), u"ok"_s);
    // Nothing prepared or set aside is left behind.
    const QStringList top = QDir(m_home).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : top)
        EXPECT_FALSE(name.contains(u".restoring-"_s) || name.contains(u".before-restore-"_s)) << qPrintable(name);
    for (const QString &folder : restoredFolders())
        EXPECT_TRUE(top.contains(folder)) << qPrintable(folder);
}

TEST_F(Restore, ABadBackupLeavesEverythingAsItWasAndNamesTheFolder)
{
    struct Case
    {
        const char *what;
        std::function<void(const QString &backup)> damage;
        QString folder;
        QString reasonPart;
    };
    const QList<Case> cases = {
        {"lacks 视频照片", [](const QString &b) { QDir(b + u"/视频照片"_s).removeRecursively(); }, u"视频照片"_s,
         u"缺少"_s},
        {"a damaged file",
         [](const QString &b) {
             const QString file = b + u"/视频照片/谈话.mp4"_s;
             QByteArray bytes = fileBytes(file);
             bytes[150000] = 'x';
             writeFile(file, bytes);
         },
         u"视频照片"_s, u"校验值"_s},
        {"a listed file missing", [](const QString &b) { QFile::remove(b + u"/sys/zdxx.ini"_s); }, u"sys"_s,
         u"sys/zdxx.ini"_s},
        {"a file not in the list", [](const QString &b) { writeFile(b + u"/导出模板/多余.doc"_s, "x"); }, u"导出模板"_s,
         u"导出模板/多余.doc"_s},
        {"no checksum list", [](const QString &b) { QFile::remove(b + u"/backup.sha256"_s); }, QString(),
         u"backup.sha256"_s},
    };
    const auto before = treeBelow(m_home);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir copy;
        ASSERT_TRUE(copy.isValid());
        const QString backup = copy.path() + u"/b"_s;
        // A fresh copy of the good backup to damage.
        for (const auto &[relative, bytes] : treeBelow(m_backup)) {
            if (bytes == "<dir>")
                QDir().mkpath(backup + u'/' + relative);
            else
                writeFile(backup + u'/' + relative, bytes);
        }
        c.damage(backup);
        const RestoreResult result = restoreProgramFolder(m_home, backup);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.folder, c.folder.isEmpty() ? backup : c.folder);
        EXPECT_TRUE(result.error.contains(c.reasonPart)) << qPrintable(result.error);
        EXPECT_TRUE(treeBelow(m_home) == before);
    }
    EXPECT_EQ(transcripts(), 3);
}

TEST_F(Restore, AFailedSwapPutsTheFoldersBack)
{
    // "提问模板" cannot be set aside (its set-aside name is taken) after the
    // folders before it were already replaced.
    const auto before = treeBelow(m_home);
    Clock::setFixed(QDateTime(QDate(2026, 7, 1), QTime(9, 0, 0)));
    writeFile(path(u"提问模板.before-restore-20260701090000/占位"_s), "x");
    const RestoreResult result = restoreProgramFolder(m_home, m_backup);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.folder, u"提问模板"_s);
    QDir(path(u"提问模板.before-restore-20260701090000"_s)).removeRecursively();
    EXPECT_TRUE(treeBelow(m_home) == before);
    EXPECT_EQ(transcripts(), 3);
}

TEST_F(Restore, AFolderThatHeldNoFileAtTheBackupIsLeftAsItIs)
{
    // The backup of a folder without recordings has no "视频照片" at all.
    ASSERT_TRUE(QDir(m_backup + u"/视频照片"_s).removeRecursively());
    QList<QByteArray> kept;
    for (const QByteArray &line : fileBytes(m_backup + u"/backup.sha256"_s).split('\n'))
        if (!line.isEmpty() && !line.contains("  视频照片/"))
            kept.append(line);
    writeFile(m_backup + u"/backup.sha256"_s, kept.join('\n') + '\n');

    const RestoreResult result = restoreProgramFolder(m_home, m_backup);
    ASSERT_TRUE(result.ok) << qPrintable(result.folder + u": "_s + result.error);
    EXPECT_EQ(transcripts(), 2);
    EXPECT_EQ(fileBytes(path(u"视频照片/谈话.mp4"_s)), QByteArray(1000, 'w'));
    EXPECT_EQ(fileBytes(path(u"视频照片/后来.mp4"_s)), QByteArray(10, 'n'));
}

// The progress counts the backup's files twice, checked then copied, and a
// cancel in either stage leaves the program folder as it was.
TEST_F(Restore, ProgressCountsTheFilesAndACancelChangesNothing)
{
    const auto before = treeBelow(m_home);
    for (const RestoreProgress::Stage stopIn : {RestoreProgress::Stage::Checking, RestoreProgress::Stage::Copying}) {
        bool stopped = false;
        const RestoreResult result = restoreProgramFolder(m_home, m_backup, [&](const RestoreProgress &p) {
            stopped = p.stage == stopIn && p.filesDone > 0;
            return !stopped;
        });
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(treeBelow(m_home), before);
    }

    QList<RestoreProgress> steps;
    ASSERT_TRUE(restoreProgramFolder(m_home, m_backup, [&](const RestoreProgress &p) {
                    steps.append(p);
                    return true;
                }).ok);
    // The copy ends before the swap, whose steps follow.
    const auto copying = std::find_if(steps.crbegin(), steps.crend(), [](const RestoreProgress &p) {
        return p.stage == RestoreProgress::Stage::Copying;
    });
    ASSERT_NE(copying, steps.crend());
    const RestoreProgress last = *copying;
    EXPECT_EQ(steps.back().stage, RestoreProgress::Stage::Swapping);
    EXPECT_GT(steps.back().steps, 2 * int(restoredFolders().size()));
    EXPECT_EQ(last.filesDone, last.filesTotal);
    EXPECT_EQ(last.bytesDone, last.bytesTotal);
    EXPECT_GT(last.bytesTotal, 300000); // the recording and the database at least
    const auto checked = std::find_if(steps.cbegin(), steps.cend(), [](const RestoreProgress &p) {
        return p.stage == RestoreProgress::Stage::Checking && p.filesDone == p.filesTotal;
    });
    ASSERT_NE(checked, steps.cend());
    EXPECT_EQ(checked->bytesTotal, last.bytesTotal);
}

namespace {

int modeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

// A link in a backup could make the program folder's files point anywhere: a
// backup holds none (they are followed when it is made), so any link in one
// is refused, listed with a matching digest or not listed at all.
TEST_F(Restore, ABackupWithAPlantedLinkIsRefused)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString database = m_backup + u"/data/local.db"_s;
    const QString elsewhere = outside.path() + u"/local.db"_s;
    ASSERT_TRUE(QFile::copy(database, elsewhere));
    const auto before = treeBelow(m_home);
    struct Case
    {
        const char *what;
        std::function<void()> plant;
        std::function<void()> remove;
        QString reasonPart;
    };
    const QList<Case> cases = {
        {"a listed file as a link with its digest",
         [&] {
             QFile::rename(database, database + u".real"_s);
             QFile::link(elsewhere, database);
         },
         [&] {
             QFile::remove(database);
             QFile::rename(database + u".real"_s, database);
         },
         u"data/local.db"_s},
        {"an unlisted link to a folder", [&] { QFile::link(u"/"_s, m_backup + u"/法律法规/root"_s); },
         [&] { QFile::remove(m_backup + u"/法律法规/root"_s); }, u"法律法规/root"_s},
        {"a whole folder as a link",
         [&] {
             QDir().rename(m_backup + u"/导出模板"_s, outside.path() + u"/导出模板"_s);
             QFile::link(outside.path() + u"/导出模板"_s, m_backup + u"/导出模板"_s);
         },
         [&] {
             QFile::remove(m_backup + u"/导出模板"_s);
             QDir().rename(outside.path() + u"/导出模板"_s, m_backup + u"/导出模板"_s);
         },
         u"导出模板"_s},
    };
    ASSERT_TRUE(QDir().mkpath(m_backup + u"/法律法规"_s));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        const RestoreResult result = restoreProgramFolder(m_home, m_backup);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(u"链接"_s) && result.error.contains(c.reasonPart))
            << qPrintable(result.error);
        EXPECT_TRUE(treeBelow(m_home) == before);
        c.remove();
    }
    // Without them the same backup is restored.
    EXPECT_TRUE(restoreProgramFolder(m_home, m_backup).ok);
}

// The restored folders hold data: they are the owner's alone, whatever the
// modes in the backup.
TEST_F(Restore, TheRestoredDataIsReadableByItsOwnerOnly)
{
    ::chmod(QFile::encodeName(m_backup + u"/data/local.db"_s).constData(), 0644);
    ::chmod(QFile::encodeName(m_backup + u"/data"_s).constData(), 0755);
    ::chmod(QFile::encodeName(m_backup + u"/视频照片"_s).constData(), 0755);
    ASSERT_TRUE(restoreProgramFolder(m_home, m_backup).ok);
    EXPECT_EQ(modeOf(path(u"data"_s)), 0700);
    EXPECT_EQ(modeOf(path(u"视频照片"_s)), 0700);
    EXPECT_EQ(modeOf(path(u"data/local.db"_s)), 0600);
}

// A folder that is a link to a data disk is restored where the link points,
// and the link stays.
TEST_F(Restore, ALinkedFolderIsRestoredWhereTheLinkPoints)
{
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    const QString recordings = disk.path() + u"/recordings"_s;
    ASSERT_TRUE(QDir().rename(path(u"视频照片"_s), recordings));
    ASSERT_TRUE(QFile::link(recordings, path(u"视频照片"_s)));
    const RestoreResult result = restoreProgramFolder(m_home, m_backup);
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_TRUE(QFileInfo(path(u"视频照片"_s)).isSymLink());
    EXPECT_EQ(fileBytes(recordings + u"/谈话.mp4"_s), QByteArray(300000, 'v'));
    EXPECT_EQ(fileBytes(recordings + u"/后来.mp4"_s), QByteArray(10, 'n'));
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"recordings"_s});
}
