/*
 * Follows a transcript through the editor controller: saved as a new row, loaded again for
 * correction or as the start of a follow-up talk, locked, and kept in a recovery copy while
 * unsaved. Tests create several controllers in turn, linked through the database and the program
 * folder, so what a later one finds was written there by an earlier one. One fixed time feeds the
 * header and the save context, which lets the transcript number be checked exactly.
 */
#include "authoring/editorcontroller.h"
#include "authoring/transcriptbody.h"
#include "core/database.h"
#include "core/gbkcodec.h"

#include "testhome.h"

#include <QFile>
#include <QSqlDatabase>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2026, 3, 9), QTime(10, 30));

Transcript header()
{
    Transcript t;
    t.title = u"关于与张三核实情况的笔录"_s;
    t.category = u"谈话笔录"_s;
    t.talkType = u"一般谈话"_s;
    t.count = u"2"_s;
    t.start = kNow;
    t.end = kNow.addSecs(3600);
    t.subject.name = u"张三"_s;
    t.subject.idCardNo = u"11010519491231002X"_s;
    return t;
}

} // namespace

// The controller on a real program folder and database, without any window.
class EditorControllerTest : public TestHome
{
protected:
    void SetUp() override
    {
        // The base class holds m_session, so its set-up runs before the session is used here.
        TestHome::SetUp();
        QString e;
        ASSERT_TRUE(openProgramDatabase(*m_session, &e)) << e.toStdString();
    }

    std::unique_ptr<EditorController> controller(const QString &id = {},
                                                 EditorRequest::Mode mode = EditorRequest::Mode::New)
    {
        return std::make_unique<EditorController>(EditorRequest{id, mode}, m_session->paths.programFolder);
    }
    // The number expected after a save, 11010120260309001, is this admin number 110101, the date
    // 20260309 and then 001.
    EditorController::SaveContext context() const
    {
        EditorController::SaveContext c;
        c.adminNo = u"110101"_s;
        c.loginUserNo = u"admin"_s;
        c.now = kNow;
        c.dictionaryFile = m_session->paths.dictionaryFile();
        return c;
    }
    // Saves a new transcript and answers its row id.
    QString saveNew(const QString &storedBody, const QString &cipher = {}, const QString &check = {})
    {
        auto c = controller();
        // Locking has to come before the save, which then stores the cipher text in place of
        // storedBody.
        if (!cipher.isEmpty())
            c->lock(cipher, check);
        const auto saved = c->save(m_session->database(), header(), storedBody, context());
        EXPECT_TRUE(saved.ok) << saved.error.toStdString();
        // The helper expects this exact number on each call, so the tests that use it call it just
        // once, on a database without earlier transcripts.
        EXPECT_EQ(c->transcriptNo(), u"11010120260309001"_s);
        EXPECT_TRUE(c->savesInPlace());
        return c->rowId();
    }
};

TEST_F(EditorControllerTest, SavedTranscriptLoadsForCorrectionAndForAFollowUpTalk)
{
    // Two question and answer pairs: the follow-up load below carries over the first and leaves
    // out the one that asks 案情？.
    const QString stored = u"问：第一问\r\n答：第一答\r\n问：案情？\r\n答：不知道"_s;
    const QString id = saveNew(stored);
    ASSERT_FALSE(id.isEmpty());

    auto correct = controller(id, EditorRequest::Mode::Correct);
    QString error;
    // The four spaces passed here are the indent that stands before each carried line in the
    // follow-up load.
    const auto loaded = correct->load(m_session->database(), true, u"    "_s, &error);
    ASSERT_TRUE(loaded) << error.toStdString();
    EXPECT_EQ(loaded->transcript.title, header().title);
    EXPECT_EQ(loaded->transcript.subject.idCardNo, header().subject.idCardNo);
    EXPECT_EQ(loaded->countText, u"2"_s);
    EXPECT_TRUE(loaded->countEditable);
    EXPECT_TRUE(loaded->withTimes);
    EXPECT_EQ(loaded->bodyText, TranscriptBody::toEditorText(stored));
    EXPECT_TRUE(loaded->carriedLines.isEmpty());
    EXPECT_EQ(correct->transcriptNo(), u"11010120260309001"_s);
    EXPECT_TRUE(correct->savesInPlace());

    // A follow-up talk: next count, no row until saved, the carried-over lines.
    auto again = controller(id, EditorRequest::Mode::ReAsk);
    const auto next = again->load(m_session->database(), true, u"    "_s, &error);
    ASSERT_TRUE(next);
    // The saved count is 2, so the follow-up talk gets 2 + 1 = 3.
    EXPECT_EQ(next->countText, u"3"_s);
    EXPECT_FALSE(next->countEditable);
    EXPECT_FALSE(next->withTimes);
    EXPECT_EQ(next->carriedLines, (QStringList{u"    问：第一问"_s, u"    答：第一答"_s}));
    EXPECT_TRUE(again->transcriptNo().isEmpty());
    EXPECT_TRUE(again->rowId().isEmpty());
    // Saving the follow-up talk must not overwrite the row of the earlier one.
    EXPECT_FALSE(again->savesInPlace());

    // A missing row is nothing, without an error.
    auto missing = controller(u"9999"_s, EditorRequest::Mode::Correct);
    // Earlier loads were given the same string, so it is emptied before the check that this load
    // leaves it empty.
    error.clear();
    EXPECT_FALSE(missing->load(m_session->database(), false, {}, &error));
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(EditorControllerTest, LockedBodyIsStoredAsCipherAndComesBackLocked)
{
    // The controller stores and returns both values as given, without deciphering, so any marker
    // text will do.
    const QString id = saveNew(u"    问：不得外泄"_s, u"CIPHER"_s, u"CHECK"_s);
    // Reads the column directly, to prove that the readable body did not reach the table.
    const QVariant stored = Db::scalar(m_session->database(), u"select thnr from thxx where id = ?"_s, {id});
    EXPECT_EQ(stored.toString().trimmed(), u"CIPHER"_s);

    auto correct = controller(id, EditorRequest::Mode::Correct);
    const auto loaded = correct->load(m_session->database(), false, {}, nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(correct->isLocked());
    EXPECT_EQ(correct->cipherText(), u"CIPHER"_s);
    EXPECT_EQ(correct->lockCheck(), u"CHECK"_s);
    EXPECT_EQ(loaded->bodyText, TranscriptBody::encryptedPlaceholder());

    // A follow-up talk starts unlocked.
    auto again = controller(id, EditorRequest::Mode::ReAsk);
    ASSERT_TRUE(again->load(m_session->database(), false, {}, nullptr));
    EXPECT_FALSE(again->isLocked());
}

TEST_F(EditorControllerTest, RecoveryCopyHoldsOnlyUnsavedChangesUntilSaved)
{
    auto c = controller();
    const QMap<QString, QString> fields{{u"edtXM"_s, u"张三"_s}, {u"edtAJMC"_s, header().title}};

    // Nothing changed, or only while loading: no copy.
    EXPECT_FALSE(c->writeRecoveryCopy(fields, u"问：甲"_s, kNow));
    // A change reported between the two setLoading calls does not count, so filling the editor
    // from a stored transcript does not look like an edit by the user.
    c->setLoading(true);
    c->markChanged();
    c->setLoading(false);
    EXPECT_FALSE(c->hasUnsavedChanges());
    EXPECT_FALSE(QFile::exists(c->recoveryFile()));

    c->markChanged();
    ASSERT_TRUE(c->writeRecoveryCopy(fields, u"问：甲\n答：乙"_s, kNow));

    // The next editor finds it and takes it over as still unsaved work.
    auto next = controller();
    const auto copy = next->pendingRecovery();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->fields, fields);
    EXPECT_EQ(copy->body, u"问：甲\n答：乙"_s);
    next->restore(*copy);
    EXPECT_TRUE(next->hasUnsavedChanges());
    // The copy came from a controller that had never saved, so there is no number to take over.
    EXPECT_TRUE(next->transcriptNo().isEmpty());

    // A save removes the copy; a failed save keeps it and the unsaved state.
    QSqlDatabase closed;
    // A default-constructed QSqlDatabase is invalid, so this save fails; the same controller then
    // saves again with the real database.
    const auto failed = next->save(closed, header(), u"问：甲"_s, context());
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_TRUE(next->hasUnsavedChanges());
    EXPECT_TRUE(QFile::exists(next->recoveryFile()));
    const auto saved = next->save(m_session->database(), header(), u"问：甲"_s, context());
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_FALSE(next->hasUnsavedChanges());
    EXPECT_FALSE(QFile::exists(next->recoveryFile()));
}

TEST_F(EditorControllerTest, FiveMinuteCopyKeepsCharactersThatGbkCannotHold)
{
    auto c = controller();
    const struct
    {
        QString body;
        // The bytes the file must hold. 问 and ： take two bytes each in GBK, so the second case
        // inserts the four-byte code of 𠀀 at offset 4, just before CR LF. The third case is UTF-8
        // behind the byte order mark EF BB BF.
        QByteArray expected;
    } cases[] = {
        {u"问：甲"_s, gbk::encode(u"问：甲\r\n"_s)},
        {u"问：𠀀"_s, gbk::encode(u"问：\r\n"_s).insert(4, QByteArray("\x95\x32\x82\x36"))},
        {u"问：\uE78D"_s, QByteArray("\xEF\xBB\xBF") + u"问：\uE78D\r\n"_s.toUtf8()}, // beyond GB18030
    };
    for (const auto &tc : cases) {
        QString error;
        // Each round writes to the same path, so a write must replace the former content
        // completely.
        ASSERT_TRUE(EditorController::writeFiveMinuteCopy(c->fiveMinuteFile(), tc.body, &error)) << error.toStdString();
        QFile f(c->fiveMinuteFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes, tc.expected) << qPrintable(tc.body);
        // Reading must recognise either encoding by itself and give back the body plus the line
        // end that the writer added.
        EXPECT_EQ(gbk::readTextFile(c->fiveMinuteFile()), tc.body + u"\r\n"_s);
    }
}
