#include "testhome.h"

#include "authoring/transcriptstore.h"
#include "core/database.h"
#include "core/serverdatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>

using namespace Qt::StringLiterals;

// Two processes saving new transcripts into one database at the same time (on
// the server run: two workstations on the shared PostgreSQL database).
// The test binary runs itself twice as the writers (TwoWriters.Writer, which
// does nothing unless it is started so).

namespace {

const char kDatabaseVariable[] = "QINDRAL_WRITER_DATABASE";
const char kNameVariable[] = "QINDRAL_WRITER_NAME";
constexpr int kWritingMs = 3000;

TEST(TwoWriters, Writer)
{
    const QString database = qEnvironmentVariable(kDatabaseVariable);
    if (database.isEmpty())
        GTEST_SKIP() << "runs only as a writer of TwoWritersTest";
    const QString name = qEnvironmentVariable(kNameVariable);
    QString error;
    ASSERT_TRUE(Db::openConnection(u"writer"_s, settingsOfConnectionString(database), &error)) << error.toStdString();
    QSqlDatabase db = QSqlDatabase::database(u"writer"_s, false);
    QDeadlineTimer deadline(kWritingMs);
    int i = 0;
    while (!deadline.hasExpired()) {
        TranscriptStore::SaveRequest request;
        request.transcript.title = u"关于与"_s + name + u"谈话的笔录"_s;
        request.transcript.category = u"谈话笔录"_s;
        request.transcript.subject.name = name + QString::number(++i);
        request.transcript.setStoredBody(u"问：我们是\n答：好的。"_s);
        request.adminNo = u"110101"_s;
        request.loginUserNo = u"admin"_s;
        request.now = QDateTime(QDate(2026, 3, 9), QTime(10, 30));
        const TranscriptStore::SaveOutcome outcome = TranscriptStore::save(db, request);
        if (outcome.ok)
            std::printf("SAVED %s\n", qPrintable(outcome.transcriptNo));
        else
            std::printf("FAILED %s\n", qPrintable(outcome.error));
        std::fflush(stdout);
    }
    Db::closeConnection(u"writer"_s);
}

using TwoWritersTest = DatabaseTestHome;

TEST_F(TwoWritersTest, BothSaveEveryTimeAndNoNumberIsGivenTwice)
{
    m_session->connection.drop();

    QList<QProcess *> writers;
    for (const QString &name : {u"甲"_s, u"乙"_s}) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The session's connection string: the SQLite file or the server database.
        env.insert(QString::fromLatin1(kDatabaseVariable), m_session->connection.connectionString);
        env.insert(QString::fromLatin1(kNameVariable), name);
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=TwoWriters.Writer"_s});
        writers.append(p);
    }
    QStringList saved;
    for (QProcess *p : writers) {
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString output = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << output.toStdString();
        QStringList mine;
        QStringList failed;
        for (const QString &line : output.split(u'\n')) {
            if (line.startsWith(u"SAVED "_s))
                mine.append(line.mid(6).trimmed());
            else if (line.startsWith(u"FAILED "_s))
                failed.append(line);
        }
        EXPECT_TRUE(failed.isEmpty()) << failed.size() << " failed saves, first: " << failed.value(0).toStdString();
        // On a loaded machine a writer may get few turns; each must get some.
        EXPECT_GT(mine.size(), 0);
        saved += mine;
        delete p;
    }
    const QSet<QString> distinct(saved.cbegin(), saved.cend());
    EXPECT_EQ(distinct.size(), saved.size()) << "a transcript number was given twice";
    EXPECT_EQ(Db::scalar(m_session->database(), u"select count(*) from thxx"_s).toInt(), saved.size());
    EXPECT_EQ(Db::scalar(m_session->database(), u"select count(distinct AJBH) from thxx"_s).toInt(), saved.size());
}

} // namespace
