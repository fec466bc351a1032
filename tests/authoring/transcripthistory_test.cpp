// The kept versions of a transcript: what a save, a delete and a restore
// keep, and who may see them.
#include "authoring/transcripthistory.h"
#include "authoring/transcriptstore.h"
#include "core/database.h"

#include "qtprinters.h"
#include "savetranscript.h"
#include "testhome.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Saves, deletes and restores a sample transcript at fixed times and checks what this leaves in
// thxx_ls. The live text stays in thxx; a step that replaces or removes it puts the text as it was
// before into the history, with the user, the time and the action. The tests read that history
// through TranscriptHistory, or by plain SQL where the stored form matters. The result of the save
// helper carries the row id and number, so later steps start from that copy and not from a new
// sample().
const QString kOwner = u"0001"_s;

class TranscriptHistoryTest : public DatabaseTestHome
{
protected:
    QSqlDatabase db() { return m_session->database(); }

    static Transcript sample()
    {
        Transcript t;
        t.title = u"关于与张三核实情况的笔录"_s;
        t.category = u"谈话笔录"_s;
        t.place = u"谈话室"_s;
        t.start = QDateTime(QDate(2026, 3, 9), QTime(9, 0));
        t.end = QDateTime(QDate(2026, 3, 9), QTime(10, 0));
        t.subject.name = u"张三"_s;
        t.subject.idCardNo = u"11010519491231002X"_s;
        // Agrees with digits 7 to 14 of the identity number, 19491231.
        t.subject.birthDate = QDate(1949, 12, 31);
        t.paragraphs = {u"问：你叫什么名字？"_s, u"答：张三。"_s, u"问：你在哪里工作？"_s, u"答：在县财政局。"_s};
        return t;
    }

    // Saves t as user at the time; an update once t has a row.
    Transcript save(Transcript t, const QString &user, const QDateTime &when)
    {
        return saveTranscriptAs(db(), t, user, when);
    }

    QList<TranscriptHistory::Version> versions(const QString &id, const QString &user = kOwner)
    {
        QString error;
        const auto v = TranscriptHistory::versions(db(), id, user, &error);
        // A helper that returns a value cannot use ASSERT, so a failed read is reported here and
        // an empty list goes back; callers check the size or use value(0) before they read an
        // entry.
        EXPECT_TRUE(v.has_value()) << error.toStdString();
        return v.value_or(QList<TranscriptHistory::Version>());
    }

    // Counts the rows of all transcripts together, so the numbers expected below rely on each test
    // saving a single transcript.
    int historyRows() { return Db::scalar(db(), u"select count(*) from thxx_ls"_s).toInt(); }

    // Half past the hour: at(11) is 11:30 on 9 March 2026, so a version's time tells which step
    // made it.
    static QDateTime at(int hour) { return QDateTime(QDate(2026, 3, 9), QTime(hour, 30)); }
};

} // namespace

TEST_F(TranscriptHistoryTest, EverySaveThatChangesKeepsThePreviousVersion)
{
    Transcript t = save(sample(), kOwner, at(10));
    EXPECT_EQ(historyRows(), 0); // the first save has nothing before it

    Transcript second = t;
    second.title = u"关于与张三谈话的笔录"_s;
    second = save(second, kOwner, at(11));
    Transcript third = second;
    third.paragraphs[3] = u"答：在县审计局。"_s;
    third = save(third, kOwner, at(12));
    Transcript fourth = third;
    fourth.place = u"第二谈话室"_s;
    // A second field changed in the same save, from no date to a date; the one version kept must
    // name both columns.
    fourth.subject.partyDate = QDate(1970, 7, 1);
    fourth = save(fourth, kOwner, at(13));

    const auto list = versions(t.rowId);
    ASSERT_EQ(list.size(), 3);
    // A version names the columns in which the next save differed from it: version 1 holds the
    // first title, and the 11:30 save changed ajmc. Its time is likewise that of the save that
    // replaced it, at(11 + i), not of the 10:30 save that wrote it.
    const QStringList changed[] = {{u"ajmc"_s}, {u"thnr"_s}, {u"thdd"_s, u"thdx_rdsj"_s}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].number, i + 1);
        EXPECT_EQ(list[i].changedBy, kOwner);
        EXPECT_EQ(list[i].changedAt, at(11 + i));
        EXPECT_EQ(list[i].action, TranscriptHistory::actionChanged());
        EXPECT_EQ(list[i].transcriptNo, t.number);
        EXPECT_EQ(list[i].changedColumns, changed[i]);
    }
    EXPECT_EQ(TranscriptHistory::currentVersion(db(), t.rowId), 4);

    // Each kept version reads back as it was stored then.
    const auto first = TranscriptHistory::load(db(), list[0].entryId, kOwner);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->title, sample().title);
    EXPECT_EQ(first->rowId, t.rowId);
    // Version 2 was live between 11:30 and 12:30, after the title changed and before the body did,
    // so it has the new title with the old paragraphs.
    const auto before = TranscriptHistory::load(db(), list[1].entryId, kOwner);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->paragraphs, sample().paragraphs);
    EXPECT_EQ(before->title, second.title);
}

TEST_F(TranscriptHistoryTest, SaveThatChangesNothingKeepsNoVersion)
{
    const Transcript t = save(sample(), kOwner, at(10));
    save(t, kOwner, at(11));
    // What the editor shows is trimmed: the same values with blanks around them change nothing.
    Transcript padded = t;
    padded.title = u"  "_s + t.title + u" "_s;
    save(padded, kOwner, at(12));
    EXPECT_EQ(historyRows(), 0);
}

TEST_F(TranscriptHistoryTest, DeleteKeepsTheLastVersionWithWhoAndWhen)
{
    Transcript t = save(sample(), kOwner, at(10));
    t.title = u"改后的笔录"_s;
    t = save(t, kOwner, at(11));

    QString error;
    // Another user's delete is refused, and keeps nothing.
    EXPECT_FALSE(TranscriptHistory::remove(db(), t.rowId, u"0002"_s, at(12), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(historyRows(), 1);

    ASSERT_TRUE(TranscriptHistory::remove(db(), t.rowId, kOwner, at(13), &error)) << error.toStdString();
    EXPECT_EQ(Db::scalar(db(), u"select count(*) from thxx"_s).toInt(), 0);
    // The live row is gone by now, so the versions have to be found from the history by the old
    // row id.
    const auto list = versions(t.rowId);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].number, 2);
    EXPECT_EQ(list[1].action, TranscriptHistory::actionDeleted());
    EXPECT_EQ(list[1].changedBy, kOwner);
    EXPECT_EQ(list[1].changedAt, at(13));
    const auto last = TranscriptHistory::load(db(), list[1].entryId, kOwner);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->title, u"改后的笔录"_s);
    EXPECT_EQ(last->paragraphs, sample().paragraphs);

    // Deleting what is gone already is no failure and keeps nothing more.
    EXPECT_TRUE(TranscriptHistory::remove(db(), t.rowId, kOwner, at(14), &error)) << error.toStdString();
    EXPECT_EQ(historyRows(), 2);
}

TEST_F(TranscriptHistoryTest, LockedBodyIsKeptAsItsCipherText)
{
    Transcript t = sample();
    t.paragraphs.clear();
    t.enciphered = true;
    t.cipherText = u"U2FsdGVkX1+cipher/text=="_s;
    t.lockCheck = u"salt$check"_s;
    t = save(t, kOwner, at(10));
    // Only the title differs, so the kept row must carry the body just as it was enciphered.
    t.title = u"加密后改名的笔录"_s;
    save(t, kOwner, at(11));

    QSqlQuery q(db());
    // Reads past TranscriptHistory::load to see the stored columns themselves: thnr the body, sfjm
    // the flag, jmyz the check value.
    ASSERT_TRUE(Db::run(q, u"select thnr,sfjm,jmyz from thxx_ls where thxx_id=?"_s, {t.rowId.toLongLong()}));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), u"U2FsdGVkX1+cipher/text=="_s);
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toString(), u"salt$check"_s);
    // value(0) gives a default entry if the list is empty, where an index would run out of range.
    const auto kept = TranscriptHistory::load(db(), versions(t.rowId).value(0).entryId, kOwner);
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(kept->enciphered);
    EXPECT_TRUE(kept->paragraphs.isEmpty());
    EXPECT_EQ(kept->cipherText, u"U2FsdGVkX1+cipher/text=="_s);
}

TEST_F(TranscriptHistoryTest, RestoreAddsTheOldVersionAsTheNewest)
{
    Transcript t = save(sample(), kOwner, at(10));
    Transcript changed = t;
    changed.title = u"改后的笔录"_s;
    changed.paragraphs[1] = u"答：李四。"_s;
    save(changed, kOwner, at(11));
    const qint64 first = versions(t.rowId).value(0).entryId;

    QString error;
    // The refused restore must leave nothing behind: the count of 2 below would be 3 if it had
    // kept a version.
    EXPECT_FALSE(TranscriptHistory::restore(db(), first, u"0002"_s, at(12), &error));
    ASSERT_TRUE(TranscriptHistory::restore(db(), first, kOwner, at(12), &error)) << error.toStdString();

    const auto now = TranscriptStore::load(db(), t.rowId);
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->title, sample().title);
    EXPECT_EQ(now->paragraphs, sample().paragraphs);
    EXPECT_EQ(now->number, t.number);
    EXPECT_EQ(now->ownerNo, kOwner);

    const auto list = versions(t.rowId);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].changedColumns, (QStringList{u"ajmc"_s, u"thnr"_s})); // untouched
    EXPECT_EQ(list[1].action, TranscriptHistory::actionRestored());
    // Going back undoes the same two changes, so the replaced version names the same columns as
    // the first.
    EXPECT_EQ(list[1].changedColumns, (QStringList{u"ajmc"_s, u"thnr"_s}));
    const auto replaced = TranscriptHistory::load(db(), list[1].entryId, kOwner);
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(replaced->title, u"改后的笔录"_s);
    // The restored text does not become version 1 again but version 3, after the original and the
    // one it replaced.
    EXPECT_EQ(TranscriptHistory::currentVersion(db(), t.rowId), 3);
}

TEST_F(TranscriptHistoryTest, OnlyTheOwnerAndTheAdministratorSeeTheHistory)
{
    Transcript t = save(sample(), kOwner, at(10));
    t.title = u"改后的笔录"_s;
    save(t, kOwner, at(11));
    const qint64 entry = versions(t.rowId).value(0).entryId;

    // For another user the list comes back empty without an error, while load below fails with a
    // message.
    EXPECT_TRUE(versions(t.rowId, u"0002"_s).isEmpty());
    QString error;
    EXPECT_FALSE(TranscriptHistory::load(db(), entry, u"0002"_s, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(versions(t.rowId, u"admin"_s).size(), 1);
    // The administrator's number is matched in capitals too.
    EXPECT_TRUE(TranscriptHistory::load(db(), entry, u"ADMIN"_s).has_value());

    // Still so once the transcript is deleted.
    ASSERT_TRUE(TranscriptHistory::remove(db(), t.rowId, kOwner, at(12)));
    EXPECT_TRUE(versions(t.rowId, u"0002"_s).isEmpty());
    EXPECT_EQ(versions(t.rowId).size(), 2);
}
