#include "testhome.h"
#include "testserver.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/programfolder.h"
#include "core/serverdatabase.h"
#include "core/ui/filedialogs.h"
#include "core/utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>

QString shippedDataDir()
{
    return QStringLiteral(QINDRAL_DIST_DIR);
}

bool testingOnServer()
{
    return qEnvironmentVariable("QINDRAL_TEST_ENGINE").compare(QStringLiteral("postgresql"), Qt::CaseInsensitive) == 0;
}

DatabaseSettings testServer()
{
    DatabaseSettings s;
    QString error;
    if (!DatabaseSettings::fromText(qEnvironmentVariable("QINDRAL_TEST_PG_URL"), &s, &error) || !s.isServer())
        ADD_FAILURE() << "QINDRAL_TEST_PG_URL: " << error.toStdString();
    return s;
}

namespace {

const QString kAdminConnection = QStringLiteral("qindral-test-server");
// The running test case's own server database (one test case runs at a time).
QString g_serverDatabase;

QSqlDatabase serverAdmin()
{
    if (!QSqlDatabase::contains(kAdminConnection) || !QSqlDatabase::database(kAdminConnection, false).isOpen()) {
        QString error;
        EXPECT_TRUE(Db::openConnection(kAdminConnection, testServer(), &error)) << error.toStdString();
    }
    return QSqlDatabase::database(kAdminConnection, false);
}

} // namespace

void DatabaseTestHome::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(TestHome::SetUp());
    QString error;
    ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << error.toStdString();
}

void TestHome::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_home = m_dir.path();
    const auto seeded = ProgramFolder::seed(m_home, shippedDataDir());
    ASSERT_TRUE(seeded.failed.isEmpty());
    if (testingOnServer()) {
        static int count = 0;
        g_serverDatabase = QStringLiteral("qindral_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++count);
        QString error;
        // A name made above from digits only: nothing of the test's input goes into the statement.
        ASSERT_TRUE(Db::exec(serverAdmin(), QStringLiteral("create database ") + g_serverDatabase, {}, &error))
            << error.toStdString();
        DatabaseSettings s = testServer();
        s.name = g_serverDatabase;
        ASSERT_TRUE(writeDatabaseSettings(path(QStringLiteral("qindral.ini")), s));
    }
    m_sinkGuard = std::make_unique<ScopedMessageSink>(&m_messages);
    FileDialogs::clearAnswers();
    Clock::reset();
    setFixedLocalIpAddress({});
    restart();
}

void TestHome::TearDown()
{
    m_session.reset();
    if (!g_serverDatabase.isEmpty()) {
        QString error;
        EXPECT_TRUE(
            Db::exec(serverAdmin(),
                     QStringLiteral("drop database if exists ") + g_serverDatabase + QStringLiteral(" with (force)"),
                     {}, &error))
            << error.toStdString();
        g_serverDatabase.clear();
    }
    m_sinkGuard.reset();
    FileDialogs::clearAnswers();
    Clock::reset();
    setFixedLocalIpAddress({});
}

QString TestHome::path(const QString &relative) const
{
    return QDir(m_home).filePath(relative);
}

Session &TestHome::restart()
{
    m_session.reset();
    m_session = std::make_unique<Session>(m_home, path(QStringLiteral("qindral.ini")));
    return *m_session;
}
