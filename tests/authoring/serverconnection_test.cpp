// The editor on the shared server database when the server goes away: the save
// fails with the connection message, and neither the typed text nor its
// recovery copy is lost; once the server answers again the same save goes through.

#include "editorfixture.h"
#include "testserver.h"

#include "core/serverdatabase.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

class ServerConnectionTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (!testingOnServer())
            GTEST_SKIP() << "needs a PostgreSQL server (QINDRAL_TEST_PG_URL)";
        EditorFixture::SetUp();
    }

    // Ends the program's server connections from the server's side, as a
    // restarted or unreachable server does.
    void cutConnections()
    {
        const QString name = u"cutter"_s;
        QString error;
        ASSERT_TRUE(Db::openConnection(name, testServer(), &error)) << error.toStdString();
        const QVariant ended = Db::scalar(QSqlDatabase::database(name, false),
                                          u"select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                          "where datname=? and application_name='qindral' and pid<>pg_backend_pid()"_s,
                                          {sessionDatabaseSettings(*m_session).name});
        EXPECT_GE(ended.toInt(), 1);
        Db::closeConnection(name);
    }
};

TEST_F(ServerConnectionTest, ALostServerKeepsTheTextAndItsRecoveryCopyAndTheSaveSucceedsLater)
{
    openEditor();
    fillRequired();
    typeBody(u"问：你叫什么"_s);
    clickSave();
    ASSERT_EQ(m_messages.lastText(), u"保存成功"_s);
    const QString no = m_window->currentTranscriptNo();

    typeBody(u"\n答：张三。"_s);
    ASSERT_TRUE(m_window->writeRecoveryCopy());
    const QString typed = body()->toPlainText();

    // The server is stopped: its connections end and a new one is refused.
    cutConnections();
    const QString connection = m_session->connection.connectionString;
    QTemporaryDir stopped;
    DatabaseSettings gone = settingsOfConnectionString(connection);
    gone.host = stopped.path();
    m_session->connection.connectionString = serverConnectionString(gone);
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_messages.clear();
        clickSave();
        EXPECT_TRUE(m_messages.lastText().startsWith(u"连接服务器失败，错误原因："_s))
            << m_messages.lastText().toStdString();
        EXPECT_EQ(body()->toPlainText(), typed);
        EXPECT_TRUE(QFile::exists(m_window->recoveryFile()));
        EXPECT_TRUE(m_window->isVisible());
    }

    // The server is back: the next save writes what was typed.
    m_session->connection.connectionString = connection;
    m_messages.clear();
    clickSave();
    EXPECT_EQ(m_messages.lastText(), u"保存成功"_s);
    EXPECT_EQ(m_window->currentTranscriptNo(), no);
    EXPECT_TRUE(scalar(u"select thnr from thxx where AJBH=?"_s, {no}).toString().contains(u"张三。"_s));
    EXPECT_FALSE(QFile::exists(m_window->recoveryFile()));
}

} // namespace
