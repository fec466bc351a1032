#include "testhome.h"

#include "core/database.h"
#include "core/messages.h"
#include "core/passwordhash.h"
#include "core/sqldialect.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// True when path is a complete program database: the users table with the
// administrator whose password is password.
bool isCompleteDatabase(const QString &path, const QString &password = u"907318"_s)
{
    QString error;
    if (!Db::openConnection(u"check"_s, path, &error))
        return false;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::database(u"check"_s, false);
        ok = verifyPassword(password, Db::scalar(db, u"select YHMM from sysuser where YHBH='admin'"_s).toString());
    }
    Db::closeConnection(u"check"_s);
    return ok;
}

QStringList dataFolderEntries(const QString &home)
{
    return QDir(home + u"/data"_s).entryList(QDir::Files | QDir::Hidden);
}

using DatabaseFileTest = TestHome;

TEST_F(DatabaseFileTest, FileOfAnInterruptedCreationIsSetAsideAndRebuilt)
{
    const QString db = m_session->paths.databaseFile();
    ASSERT_TRUE(QDir().mkpath(path(u"data"_s)));
    struct Case
    {
        const char *name;
        std::function<void()> make;
    };
    const QList<Case> cases{
        {"0 bytes",
         [&] {
             QFile f(db);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
        {"a database without tables",
         [&] {
             ASSERT_TRUE(Db::openConnection(u"raw"_s, db, nullptr, true));
             Db::closeConnection(u"raw"_s);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &f : dataFolderEntries(m_home))
            QFile::remove(path(u"data/"_s + f));
        c.make();
        ASSERT_TRUE(QFileInfo::exists(db));
        ASSERT_FALSE(isCompleteDatabase(db));

        QString notice;
        QString error;
        ASSERT_TRUE(ensureDatabaseFile(db, u"907318"_s, &notice, &error)) << error.toStdString();
        EXPECT_TRUE(isCompleteDatabase(db));
        const QStringList aside = dataFolderEntries(m_home).filter(u"local.db.broken-"_s);
        ASSERT_EQ(aside.size(), 1) << dataFolderEntries(m_home).join(u' ').toStdString();
        EXPECT_TRUE(notice.contains(aside.front())) << notice.toStdString();
        EXPECT_TRUE(notice.contains(u"重新建立"_s)) << notice.toStdString();
    }
}

TEST_F(DatabaseFileTest, MissingIsCreatedCompleteOrForeignIsLeftAlone)
{
    const QString db = m_session->paths.databaseFile();
    QString notice;
    QString error;
    // Missing: created quietly, readable by its owner only.
    ASSERT_TRUE(ensureDatabaseFile(db, u"907318"_s, &notice, &error)) << error.toStdString();
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_TRUE(isCompleteDatabase(db));
    // Readable by its owner only (the bits of owner, group and others).
    const auto modeOf = [](const QString &file) { return int(QFileInfo(file).permissions()) & 0x7077; };
    EXPECT_EQ(modeOf(db), int(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(modeOf(path(u"data"_s)), int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(dataFolderEntries(m_home), QStringList{u"local.db"_s});

    // Complete: kept as it is.
    ASSERT_TRUE(ensureDatabaseFile(db, u"other"_s, &notice, &error));
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_TRUE(isCompleteDatabase(db));

    // Not a database at all: not ours to replace; the login reports it.
    ASSERT_TRUE(QFile::remove(db));
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    ASSERT_TRUE(ensureDatabaseFile(db, u"907318"_s, &notice, &error));
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_EQ(QFileInfo(db).size(), 4096);
    EXPECT_EQ(dataFolderEntries(m_home), QStringList{u"local.db"_s});
}

TEST(ProgramBinary, KilledDuringTheFirstStartTheNextStartStillGivesAUsableDatabase)
{
    QTemporaryDir home;
    const QString db = home.filePath(u"data/local.db"_s);
    const QString program = QStringLiteral(QINDRAL_BIN_DIR) + u"/qindral"_s;
    // The program is killed as soon as anything of the database appears in
    // data/, that is in the middle of building it.
    QProcess first;
    first.start(program, {u"--seed-only"_s, u"--home"_s, home.path()});
    ASSERT_TRUE(first.waitForStarted());
    QElapsedTimer timer;
    timer.start();
    bool killed = false;
    while (timer.elapsed() < 30000 && first.state() == QProcess::Running) {
        if (!dataFolderEntries(home.path()).isEmpty()) {
            ::kill(pid_t(first.processId()), SIGKILL);
            killed = true;
            break;
        }
        QThread::usleep(200);
    }
    first.waitForFinished();
    ASSERT_TRUE(killed) << "the first start ended before the database was begun";
    // Whatever is in place now is either nothing or a whole database.
    EXPECT_TRUE(!QFileInfo::exists(db) || isCompleteDatabase(db));

    QProcess second;
    second.start(program, {u"--seed-only"_s, u"--home"_s, home.path()});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(isCompleteDatabase(db));
}

} // namespace

// A failure of the engine is shown in the user's words, once, whichever layer passes it on.
TEST(FailureMessages, EngineTextsAreExplainedOnceAndBusyIsRecognised)
{
    RecordingMessageSink sink;
    const ScopedMessageSink guard(&sink);
    showFailure(QStringLiteral("database or disk is full Unable to commit transaction"));
    const QString explained = QStringLiteral("磁盘空间不足（database or disk is full Unable to commit transaction）");
    EXPECT_EQ(sink.lastText(), QStringLiteral("连接服务器失败，错误原因：") + explained);
    showFailure(explained);
    EXPECT_EQ(sink.lastText(), QStringLiteral("连接服务器失败，错误原因：") + explained);
    showFailure(QStringLiteral("模板文件不存在"));
    EXPECT_EQ(sink.lastText(), QStringLiteral("连接服务器失败，错误原因：模板文件不存在"));

    EXPECT_TRUE(Db::isBusy(QStringLiteral("database is locked Unable to begin transaction")));
    EXPECT_TRUE(Db::isBusy(QStringLiteral("ERROR:  canceling statement due to lock timeout")));
    EXPECT_FALSE(Db::isBusy(QStringLiteral("database or disk is full")));
}
