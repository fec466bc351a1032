// Saving while another workstation holds the shared SQLite file: the save is
// never dropped; the user is asked to try again until it is stored.
#include "editorfixture.h"
#include "testserver.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kRetryQuestion = u"数据库文件正被其他程序使用，笔录还没有保存。\n是否重试保存？"_s;

// Another workstation: a connection of its own on the same file that holds
// the write lock until released.
class OtherWriter
{
public:
    explicit OtherWriter(const QString &file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, kName);
        db.setDatabaseName(file);
        m_holding = db.open() && QSqlQuery(db).exec(u"begin immediate"_s);
    }
    ~OtherWriter()
    {
        release();
        QSqlDatabase::removeDatabase(kName);
    }
    bool holding() const { return m_holding; }
    void release()
    {
        QSqlDatabase db = QSqlDatabase::database(kName, false);
        if (m_holding && db.isOpen())
            QSqlQuery(db).exec(u"rollback"_s);
        m_holding = false;
        db.close();
    }

private:
    static inline const QString kName = u"other-workstation"_s;
    bool m_holding = false;
};

// Records the messages; when the retry question comes, the other
// workstation may first finish (as it would while the user reads).
class RetrySink : public RecordingMessageSink
{
public:
    OtherWriter *releaseOnQuestion = nullptr;
    MsgResult show(const MessageRequest &request) override
    {
        if (request.text == kRetryQuestion && releaseOnQuestion)
            releaseOnQuestion->release();
        return RecordingMessageSink::show(request);
    }
};

class BusySaveTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (!testingOnServer())
            QSqlQuery(m_session->database()).exec(u"pragma busy_timeout = 100"_s);
    }
    int rows() { return scalar(u"select count(*) from thxx"_s).toInt(); }
};

TEST_F(BusySaveTest, AUserWhoRetriesStoresTheRecordAndOneWhoStopsKeepsItInTheWindow)
{
    SQLITE_ONLY();
    openEditor();
    fillRequired();
    typeBody(u"问：你好"_s);

    RetrySink sink;
    const ScopedMessageSink guard(&sink);
    {
        OtherWriter other(m_session->paths.databaseFile());
        ASSERT_TRUE(other.holding());
        sink.queueAnswer(MsgResult::No);
        clickSave();
        EXPECT_EQ(sink.texts(), QStringList{kRetryQuestion});
        EXPECT_EQ(rows(), 0);
        EXPECT_TRUE(m_window->isVisible());
        EXPECT_EQ(body()->toPlainText(), u"问：你好"_s);

        sink.clear();
        sink.releaseOnQuestion = &other;
        sink.queueAnswer(MsgResult::Yes);
        clickSave();
    }
    EXPECT_EQ(sink.texts(), (QStringList{kRetryQuestion, u"保存成功"_s}));
    EXPECT_EQ(rows(), 1);
}

} // namespace
