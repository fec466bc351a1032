/*
 * Drives the editor's logic against a real database and program folder: saving, loading, locking,
 * recovery copies and the five-minute text copy. Each test builds one controller to write and
 * usually a second one to read back, so what passes between them goes through the database or a
 * file, not through memory. The fixture's helpers supply the same header, user and clock to each
 * save, which makes the expected transcript number predictable. A copy is written from marked
 * changes, found by a later controller, taken over with restore, and removed by a successful save.
 */
#include "authoring/editorcontroller.h"
#include "authoring/recoverystore.h"
#include "authoring/transcriptbody.h"
#include "core/database.h"
#include "core/gbkcodec.h"

#include "testhome.h"

#include <QFile>
#include <QSqlDatabase>

using namespace Qt::StringLiterals;

namespace {

// The date ends up in the transcript number: 110101 from the save context, 20260309 from this day,
// then 001 for the first transcript gives 11010120260309001.
const QDateTime kNow(QDate(2026, 3, 9), QTime(10, 30));

// Tests save this header and later compare the loaded one with a fresh call, so the values have to
// stay constant. The talk runs one hour, from 10:30 to 11:30.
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
class EditorControllerTest : public DatabaseTestHome
{
protected:
    // Each call gives a controller that knows nothing of earlier ones. They share the program
    // folder, which is how a later one finds the recovery copy an earlier one wrote.
    std::unique_ptr<EditorController> controller(const QString &id = {},
                                                 EditorRequest::Mode mode = EditorRequest::Mode::New,
                                                 const QString &user = u"admin"_s)
    {
        return std::make_unique<EditorController>(EditorRequest{id, mode}, m_session->paths.programFolder, user);
    }
    // The time is passed in rather than read from the clock, so the number and the stored dates
    // are the same on each run. The user given here should match the one the controller was built
    // with.
    EditorController::SaveContext context(const QString &user = u"admin"_s) const
    {
        EditorController::SaveContext c;
        c.adminNo = u"110101"_s;
        c.loginUserNo = user;
        c.now = kNow;
        c.dictionaryFile = m_session->paths.dictionaryFile();
        return c;
    }
    // Saves a new transcript and answers its row id.
    QString saveNew(const QString &storedBody, const QString &cipher = {}, const QString &check = {})
    {
        // Works for the first transcript of the day in an empty table, since the number ending in
        // 001 is expected. The checks are EXPECT because the fatal ASSERT macros cannot be used in
        // a function that returns a value.
        auto c = controller();
        if (!cipher.isEmpty())
            c->lock(cipher, check);
        // The plain body is handed over even when a lock was set just before; the controller
        // decides which of the two reaches the database. The lock therefore has to come before the
        // save.
        const auto saved = c->save(m_session->database(), header(), storedBody, context());
        EXPECT_TRUE(saved.ok) << saved.error.toStdString();
        EXPECT_EQ(c->transcriptNo(), u"11010120260309001"_s);
        EXPECT_TRUE(c->savesInPlace());
        return c->rowId();
    }
};

TEST_F(EditorControllerTest, SavedTranscriptLoadsForCorrectionAndForAFollowUpTalk)
{
    // Two question and answer pairs: the first is an opening that a follow-up talk repeats, the
    // second is about the case and must stay behind.
    const QString stored = u"问：第一问\r\n答：第一答\r\n问：案情？\r\n答：不知道"_s;
    const QString id = saveNew(stored);
    ASSERT_FALSE(id.isEmpty());

    auto correct = controller(id, EditorRequest::Mode::Correct);
    QString error;
    // The four spaces are the indent that shows up again in front of the carried lines of the
    // follow-up talk below. A correction carries no lines.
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
    // A loaded correction keeps its row and number, so the next save updates that row instead of
    // adding one.
    EXPECT_TRUE(correct->savesInPlace());

    // A follow-up talk: next count, no row until saved, the carried-over lines.
    auto again = controller(id, EditorRequest::Mode::ReAsk);
    // The stored count 2 becomes 3 and is fixed, the old times are not taken over, and of the four
    // stored lines the first pair is carried while the question about the case is dropped.
    const auto next = again->load(m_session->database(), true, u"    "_s, &error);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->countText, u"3"_s);
    EXPECT_FALSE(next->countEditable);
    EXPECT_FALSE(next->withTimes);
    EXPECT_EQ(next->carriedLines, (QStringList{u"    问：第一问"_s, u"    答：第一答"_s}));
    EXPECT_TRUE(again->transcriptNo().isEmpty());
    // Although it was opened with an existing id, the controller reports no row. If it kept the
    // id, saving the follow-up would overwrite the earlier talk.
    EXPECT_TRUE(again->rowId().isEmpty());
    EXPECT_FALSE(again->savesInPlace());

    // A missing row is nothing, without an error.
    auto missing = controller(u"9999"_s, EditorRequest::Mode::Correct);
    // Both a failed query and a missing row give an empty result; the error text is what tells
    // them apart. It is cleared first so that an older message cannot be mistaken for a new one.
    error.clear();
    EXPECT_FALSE(missing->load(m_session->database(), false, {}, &error));
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(EditorControllerTest, LockedBodyIsStoredAsCipherAndComesBackLocked)
{
    // The plain text goes in together with a lock, and the column must hold the cipher text alone.
    // The lock values are arbitrary words, as the controller stores them without deciphering.
    const QString id = saveNew(u"    问：不得外泄"_s, u"CIPHER"_s, u"CHECK"_s);
    const QVariant stored = Db::scalar(m_session->database(), u"select thnr from thxx where id = ?"_s, {id});
    EXPECT_EQ(stored.toString().trimmed(), u"CIPHER"_s);

    auto correct = controller(id, EditorRequest::Mode::Correct);
    // The error pointer may be null when the caller does not want the message.
    const auto loaded = correct->load(m_session->database(), false, {}, nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(correct->isLocked());
    EXPECT_EQ(correct->cipherText(), u"CIPHER"_s);
    EXPECT_EQ(correct->lockCheck(), u"CHECK"_s);
    // The editor gets a placeholder as body, while the cipher text and its check value stay in the
    // controller for a later unlock or save.
    EXPECT_EQ(loaded->bodyText, TranscriptBody::encryptedPlaceholder());

    // A follow-up talk starts unlocked.
    auto again = controller(id, EditorRequest::Mode::ReAsk);
    ASSERT_TRUE(again->load(m_session->database(), false, {}, nullptr));
    EXPECT_FALSE(again->isLocked());
}

TEST_F(EditorControllerTest, RecoveryCopyHoldsOnlyUnsavedChangesUntilSaved)
{
    auto c = controller();
    Transcript shown = header();
    shown.paragraphs = {u"问：甲"_s};

    // Nothing changed, or only while loading: no copy.
    EXPECT_FALSE(c->writeRecoveryCopy(shown, true, kNow));
    // Filling the boxes from a row also reports changes. Those marked between the two setLoading
    // calls do not count, otherwise just opening a transcript would produce a recovery copy.
    c->setLoading(true);
    c->markChanged();
    c->setLoading(false);
    EXPECT_FALSE(c->hasUnsavedChanges());
    EXPECT_FALSE(QFile::exists(c->recoveryFile()));

    c->markChanged();
    shown.paragraphs = {u"问：甲"_s, u"答：乙"_s};
    // The second argument comes back as countEditable in the snapshot, so the restored window can
    // tell whether the count box was open for input.
    ASSERT_TRUE(c->writeRecoveryCopy(shown, false, kNow));

    // The next editor finds it and takes it over as still unsaved work.
    auto next = controller();
    // The first controller still exists but shares nothing with this one; the copy is found
    // through the user and the folder.
    const auto copy = next->pendingRecovery();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->snapshot.userNo, u"admin"_s);
    EXPECT_EQ(copy->snapshot.transcript.title, header().title);
    EXPECT_EQ(copy->snapshot.transcript.subject.idCardNo, header().subject.idCardNo);
    EXPECT_EQ(copy->snapshot.transcript.start, header().start);
    EXPECT_EQ(copy->snapshot.bodyText(), u"问：甲\n答：乙"_s);
    EXPECT_FALSE(copy->snapshot.countEditable);
    // Restored work counts as unsaved until it reaches the database, and it has no number because
    // the transcript was not saved before.
    next->restore(*copy);
    EXPECT_TRUE(next->hasUnsavedChanges());
    EXPECT_TRUE(next->transcriptNo().isEmpty());

    // A save removes the copy; a failed save keeps it and the unsaved state.
    QSqlDatabase closed;
    // A default constructed QSqlDatabase has no driver, so the save fails before it can store
    // anything. The copy must outlive that failure, as it may be the one remaining record of the
    // text.
    const auto failed = next->save(closed, header(), u"问：甲"_s, context());
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_TRUE(next->hasUnsavedChanges());
    EXPECT_TRUE(QFile::exists(copy->path));
    const auto saved = next->save(m_session->database(), header(), u"问：甲"_s, context());
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_FALSE(next->hasUnsavedChanges());
    EXPECT_FALSE(QFile::exists(copy->path));
    // Checked besides the copy's path, because the controller's own recovery file may have another
    // name once the transcript has a row.
    EXPECT_FALSE(QFile::exists(next->recoveryFile()));
}

// Each user's copies are his own, one per transcript: another user is offered
// none of them, a window opened on a transcript only that transcript's copy,
// a window for a new transcript the writer's latest copy.
TEST_F(EditorControllerTest, RecoveryCopiesAreKeptPerUserAndTranscript)
{
    // Two copies of the same user follow: one belongs to this saved row, the other, written a
    // minute later, to a transcript not yet saved.
    const QString id = saveNew(u"问：甲"_s);
    Transcript shown = header();
    auto correcting = controller(id, EditorRequest::Mode::Correct);
    ASSERT_TRUE(correcting->load(m_session->database(), false, {}, nullptr));
    correcting->markChanged();
    shown.paragraphs = {u"问：改过的"_s};
    ASSERT_TRUE(correcting->writeRecoveryCopy(shown, true, kNow));
    auto fresh = controller();
    fresh->markChanged();
    shown.paragraphs = {u"问：新的"_s};
    ASSERT_TRUE(fresh->writeRecoveryCopy(shown, true, kNow.addSecs(60)));
    EXPECT_NE(correcting->recoveryFile(), fresh->recoveryFile());

    // The clerk asks in each mode, for the same row where the mode needs one, and must get nothing
    // although two copies lie in the folder.
    for (const auto &mode : {EditorRequest::Mode::New, EditorRequest::Mode::Correct, EditorRequest::Mode::ReAsk})
        EXPECT_FALSE(controller(mode == EditorRequest::Mode::New ? QString() : id, mode, u"clerk"_s)->pendingRecovery())
            << editorModeText(mode).toStdString();
    // A user number that is a prefix of another's does not reach its copies.
    EXPECT_FALSE(controller({}, EditorRequest::Mode::New, u"adm"_s)->pendingRecovery());

    auto again = controller(id, EditorRequest::Mode::Correct);
    ASSERT_TRUE(again->load(m_session->database(), false, {}, nullptr));
    const auto mine = again->pendingRecovery();
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->snapshot.bodyText(), u"问：改过的"_s);
    // The mode is part of what a copy belongs to: the text of a correction is not offered to a
    // follow-up talk on the same row.
    EXPECT_FALSE(controller(id, EditorRequest::Mode::ReAsk)->pendingRecovery());
    const auto latest = controller()->pendingRecovery();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->snapshot.bodyText(), u"问：新的"_s);

    // The copy of earlier versions names no writer: nobody is offered it.
    QFile legacy(RecoveryStore::legacyFilePath(m_home));
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    legacy.write(R"({"transcriptId":"1","fields":{"edtXM":"x"},"body":"问：旧"})");
    legacy.close();
    EXPECT_FALSE(controller({}, EditorRequest::Mode::New, u"clerk"_s)->pendingRecovery());
    EXPECT_TRUE(legacy.exists());
}

// A copy that names a row of another user (copied over, or written before
// copies were kept per user) is saved as a new transcript of the user who
// restored it: the other user's row stays as it was.
TEST_F(EditorControllerTest, ARestoredCopyNeverWritesAnotherUsersRow)
{
    // The clerk's row is the one at risk; its title and body are compared again at the end.
    auto clerks = controller({}, EditorRequest::Mode::New, u"clerk"_s);
    ASSERT_TRUE(clerks->save(m_session->database(), header(), u"问：书记员的笔录"_s, context(u"clerk"_s)).ok);
    const QString clerkRow = clerks->rowId();

    RecoverySnapshot s;
    s.writtenAt = kNow;
    s.userNo = u"admin"_s;
    s.openedId = clerkRow;
    s.mode = EditorRequest::Mode::Correct;
    s.transcript = header();
    s.transcript.rowId = clerkRow;
    s.transcript.number = clerks->transcriptNo();
    s.transcript.paragraphs = {u"问：覆盖"_s};
    // The snapshot is placed exactly where the admin's controller looks when it corrects the
    // clerk's row. That way pendingRecovery finds a copy whose row id belongs to someone else.
    const QString path =
        RecoveryStore::filePath(m_home, u"admin"_s, RecoveryStore::transcriptKey(s.mode, clerkRow, clerkRow));
    ASSERT_TRUE(RecoveryStore::write(path, s));

    auto admins = controller(clerkRow, EditorRequest::Mode::Correct);
    const auto copy = admins->pendingRecovery();
    ASSERT_TRUE(copy);
    admins->restore(*copy);
    // The new title differs from the clerk's, so the checks below can tell which row the save
    // wrote: the clerk's keeps the old title, the admin's own row has the new one.
    Transcript changed = header();
    changed.title = u"改写"_s;
    const auto saved = admins->save(m_session->database(), changed, u"问：覆盖"_s, context());
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_NE(admins->rowId(), clerkRow);
    QSqlDatabase db = m_session->database();
    EXPECT_EQ(Db::scalar(db, u"select ajmc from thxx where id=?"_s, {clerkRow}).toString(), header().title);
    EXPECT_EQ(Db::scalar(db, u"select thnr from thxx where id=?"_s, {clerkRow}).toString(), u"问：书记员的笔录"_s);
    EXPECT_EQ(Db::scalar(db, u"select cuserno from thxx where id=?"_s, {admins->rowId()}).toString(), u"admin"_s);
    EXPECT_EQ(Db::scalar(db, u"select ajmc from thxx where id=?"_s, {admins->rowId()}).toString(), u"改写"_s);
}

// Three ways of storing the text: plain GBK, GBK with a four-byte GB18030 sequence, and UTF-8 with
// a byte order mark. In the second case the sequence goes in at offset 4, after two characters of
// two bytes each.
TEST_F(EditorControllerTest, FiveMinuteCopyKeepsCharactersThatGbkCannotHold)
{
    auto c = controller();
    const struct
    {
        QString body;
        QByteArray expected;
    } cases[] = {
        {u"问：甲"_s, Gbk::encode(u"问：甲\r\n"_s)},
        {u"问：𠀀"_s, Gbk::encode(u"问：\r\n"_s).insert(4, QByteArray("\x95\x32\x82\x36"))},
        {u"问：\uE78D"_s, QByteArray("\xEF\xBB\xBF") + u"问：\uE78D\r\n"_s.toUtf8()}, // beyond GB18030
    };
    // Each case overwrites the same file, so bytes left over from the previous case would also
    // show up here.
    for (const auto &tc : cases) {
        QString error;
        ASSERT_TRUE(EditorController::writeFiveMinuteCopy(c->fiveMinuteFile(), tc.body, &error)) << error.toStdString();
        QFile f(c->fiveMinuteFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes, tc.expected) << qPrintable(tc.body);
        // Whatever encoding was chosen, the reader must recognise it and return the same text,
        // with the line break the writer appends.
        EXPECT_EQ(Gbk::readTextFile(c->fiveMinuteFile()), tc.body + u"\r\n"_s);
    }
}
