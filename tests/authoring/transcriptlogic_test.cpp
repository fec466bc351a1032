// Window-free rules of the transcript editor: body format, numbering, save
// checks, re-talk carry-over, kind labels, sizes, timer, rules file, history
// and the recovery copy.
#include "authoring/chinesesizes.h"
#include "authoring/dictionaryhistory.h"
#include "authoring/highlightrules.h"
#include "authoring/readaloudtext.h"
#include "authoring/recoverystore.h"
#include "authoring/savecheck.h"
#include "authoring/talkcounters.h"
#include "authoring/transcriptbody.h"
#include "authoring/transcriptkind.h"
#include "authoring/transcriptnumber.h"
#include "core/database.h"
#include "core/utilities.h"

#include "qtprinters.h"
#include "queryplan.h"
#include "testhome.h"
#include "testserver.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(TranscriptBodyTest, StoredFormIsOneLinePerParagraphWithCrLf)
{
    const QString editor = u"问：他说\"100%\"'对'\n答：是。\n\n备注"_s;
    const QString stored = TranscriptBody::toStored(editor);
    EXPECT_EQ(stored, u"问：他说\"100%\"'对'\r\n答：是。\r\n\r\n备注\r\n"_s);
    EXPECT_EQ(TranscriptBody::toEditorText(stored + u"  \r\n\r\n "_s), editor);
    EXPECT_EQ(TranscriptBody::lines(stored).size(), 5); // the last CR LF leaves an empty tail
}

TEST(TranscriptBodyTest, QuestionAndAnswerRecognisedOnlyAtLineStart)
{
    EXPECT_TRUE(TranscriptBody::isQuestion(u"问：你叫什么？"_s));
    EXPECT_TRUE(TranscriptBody::isQuestion(u"问:ascii"_s));
    EXPECT_TRUE(TranscriptBody::isAnswer(u"答：张三"_s));
    EXPECT_FALSE(TranscriptBody::isQuestion(u"  问：缩进"_s));
    EXPECT_FALSE(TranscriptBody::isQuestion(u"末尾问："_s));
    EXPECT_FALSE(TranscriptBody::isAnswer(u"问：答："_s));
}

TEST(TranscriptBodyTest, ReTalkCarriesOverOpeningAndPersonalQuestions)
{
    const QString body = u"问：第一问\r\n答：第一答\r\n问：案情？\r\n答：不知道\r\n"
                         u"问：你的个人简历？\r\n答：1990年参加工作\r\n问：你的家庭主要成员？\r\n备注行\r\n"_s;
    EXPECT_EQ(TranscriptBody::reTalkCarryOver(body, u"  "_s),
              (QStringList{u"  问：第一问"_s, u"  答：第一答"_s, u"  问：你的个人简历？"_s, u"  答：1990年参加工作"_s,
                           u"  问：你的家庭主要成员？"_s}));
    EXPECT_EQ(TranscriptBody::reTalkCarryOver(u"问：唯一一行\r\n"_s, QString()), QStringList{u"问：唯一一行"_s});
    EXPECT_TRUE(TranscriptBody::reTalkCarryOver(u"\r\n  "_s, QString()).isEmpty());
}

TEST(TranscriptNumberTest, NextAfterTheDaysHighest)
{
    const QString prefix = u"11010120260309"_s;
    struct Case
    {
        QStringList existing;
        QString expected;
    };
    const Case cases[] = {
        {{}, prefix + u"001"_s},
        {{prefix + u"001"_s}, prefix + u"002"_s},
        {{prefix + u"009"_s, prefix + u"002"_s}, prefix + u"010"_s},
        {{prefix + u"999"_s}, prefix + u"1000"_s},                     // never runs into the next day
        {{prefix + u"1000"_s, prefix + u"999"_s}, prefix + u"1001"_s}, // numeric, not text order
        {{prefix + u"0X1"_s, u"99"_s + prefix + u"050"_s}, prefix + u"001"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TranscriptNumber::nextAfter(prefix, c.existing), c.expected) << c.existing.join(u',').toStdString();
    EXPECT_EQ(TranscriptNumber::likePrefixPattern(u"a%_\\"_s), u"a\\%\\_\\\\%"_s);
}

using NumberDbTest = DatabaseTestHome;

TEST_F(NumberDbTest, AllocationReadsOnlyTheDayAndThePrefix)
{
    QSqlDatabase db = m_session->database();
    for (const QString &no : {u"11010120260309001"_s, u"11010120260309002"_s, u"11010120260308007"_s,
                              u"22010120260309005"_s, u"110101_0260309009"_s})
        ASSERT_TRUE(Db::exec(db, u"insert into thxx (AJBH) values (?)"_s, {no}));
    EXPECT_EQ(TranscriptNumber::allocate(db, u"110101"_s, QDate(2026, 3, 9)), u"11010120260309003"_s);
    EXPECT_EQ(TranscriptNumber::allocate(db, u"110101"_s, QDate(2026, 3, 10)), u"11010120260310001"_s);
    // A wildcard in the admin number is taken literally.
    EXPECT_EQ(TranscriptNumber::allocate(db, u"110101_"_s, QDate(2026, 3, 9)), u"110101_20260309001"_s);
}

// The day's numbers are sought in an index, not among all numbers ever given.
TEST_F(NumberDbTest, DayNumbersAreSoughtInAnIndex)
{
    const QString plan = queryPlan(m_session->database(), TranscriptNumber::dayNumbersStatement(),
                                   {TranscriptNumber::likePrefixPattern(u"11010120260309"_s)})
                             .join(u'\n');
    const QString seek = testingOnServer() ? u"Index Cond: ((ajbh ~>=~ '11010120260309'::text)"_s
                                           : u"USING COVERING INDEX ix_thxx_ajbh_nocase (AJBH>? AND AJBH<?)"_s;
    EXPECT_TRUE(plan.contains(seek)) << plan.toStdString();
}

SaveCheck::Input validInput()
{
    SaveCheck::Input in;
    in.transcriptName = u"关于与张三核实情况的笔录"_s;
    in.subjectName = u"张三"_s;
    in.idCardNo = u"11010519491231002X"_s; // born 1949-12-31, female
    in.sex = u"女"_s;
    in.birthDate = QDate(1949, 12, 31);
    in.idCardCheck = true;
    in.today = QDate(2026, 3, 9);
    return in;
}

TEST(SaveCheckTest, ChecksInOrder)
{
    ASSERT_EQ(idCardNoFault(validInput().idCardNo, QDate(2026, 3, 9)), QString());
    EXPECT_TRUE(SaveCheck::check(validInput()).ok());

    struct Case
    {
        std::function<void(SaveCheck::Input &)> change;
        SaveCheck::Field field;
        QString message;
    };
    const Case cases[] = {
        {[](auto &in) {
             in.transcriptName = u"  "_s;
             in.subjectName.clear();
         },
         SaveCheck::Field::TranscriptName, u"笔录名称"_s},
        {[](auto &in) {
             in.subjectName = u" "_s;
             in.idCardNo.clear();
         },
         SaveCheck::Field::SubjectName, u"姓名"_s},
        {[](auto &in) { in.idCardNo.clear(); }, SaveCheck::Field::IdCard, u"身份证号"_s},
        {[](auto &in) { in.birthDate = QDate(1949, 12, 30); }, SaveCheck::Field::IdCard,
         u"身份证号中的出生日期与所选择的出生日期不一致，请确认！"_s},
        {[](auto &in) { in.sex = u"男"_s; }, SaveCheck::Field::IdCard,
         u"身份证号中的性别与所选择的性别不一致，请确认！"_s},
        // 15-digit number: yyMMdd birth, digits 13-15 odd = male
        {[](auto &in) {
             in.idCardNo = u"110105491231003"_s;
             in.sex = u"女"_s;
         },
         SaveCheck::Field::IdCard, u"身份证号中的性别与所选择的性别不一致，请确认！"_s},
    };
    for (const Case &c : cases) {
        SaveCheck::Input in = validInput();
        c.change(in);
        const SaveCheck::Result r = SaveCheck::check(in);
        EXPECT_EQ(r.field, c.field) << c.message.toStdString();
        EXPECT_EQ(r.message, c.message);
    }
    SaveCheck::Input noSex = validInput();
    noSex.sex.clear();
    EXPECT_TRUE(SaveCheck::check(noSex).ok()); // an 18-digit number's sex is only checked with a sex chosen
    SaveCheck::Input noBirthDate = validInput();
    noBirthDate.birthDate = QDate();
    EXPECT_TRUE(SaveCheck::check(noBirthDate).ok()); // an empty birth date disagrees with no number
    SaveCheck::Input badNumber = validInput();
    badNumber.idCardNo = u"110105194912310021"_s;
    EXPECT_TRUE(SaveCheck::check(badNumber).plain);
    badNumber.idCardCheck = false;
    EXPECT_TRUE(SaveCheck::check(badNumber).ok());
}

TEST(EditorRulesTest, KindLabelsAndTypes)
{
    const auto l = TranscriptKind::labels(u"询 问笔录"_s);
    EXPECT_EQ(l.count, u"询问次数:"_s);
    EXPECT_EQ(l.startTime, u"（询问开始时间）"_s);
    EXPECT_EQ(l.interviewer, u"询 问 人:"_s);
    EXPECT_EQ(l.countUnit, u"次询问"_s);
    EXPECT_EQ(TranscriptKind::typesForKind(u"讯问笔录"_s).personType, u"被告人"_s);
    EXPECT_EQ(TranscriptKind::typesForKind(u"谈话笔录"_s).talkType, u"一般谈话"_s);
    EXPECT_TRUE(TranscriptKind::typesForKind(u"其他"_s).talkType.isEmpty());
}

TEST(EditorRulesTest, SizesTimerAndSpeechText)
{
    EXPECT_EQ(ChineseSizes::points(u"小五"_s), 10);
    EXPECT_EQ(ChineseSizes::points(u"五号"_s), 11);
    EXPECT_EQ(ChineseSizes::points(u"初号"_s), 42);
    EXPECT_EQ(ChineseSizes::points(u"16"_s), 16);

    TalkCounters c{0, 0, 59};
    c.tick();
    EXPECT_EQ((std::array{c.hours, c.minutes, c.seconds}), (std::array{0, 1, 0}));
    c = {0, 59, 59};
    c.tick();
    EXPECT_EQ((std::array{c.hours, c.minutes, c.seconds}), (std::array{1, 0, 0}));

    EXPECT_EQ(ReadAloudText::prepare(u"第1.2条."_s), u"第1。2条。"_s);
    const QStringList lines{u"甲"_s, u"乙"_s, u"甲"_s, u"丙"_s};
    EXPECT_EQ(ReadAloudText::fromLine(lines, u"甲"_s), lines); // the earlier occurrence
    EXPECT_EQ(ReadAloudText::engineRate(5), 0.5);
    EXPECT_EQ(ReadAloudText::engineRate(15), 1.0);
}

TEST(EditorRulesTest, ShippedHighlightRulesParse)
{
    const QList<HighlightRule> rules = loadHighlightRules(shippedDataDir() + u"/sys/ini.hgl"_s);
    ASSERT_GE(rules.size(), 2);
    EXPECT_TRUE(rules[0].pattern.match(u"问：你好"_s).hasMatch());
    EXPECT_FALSE(rules[0].pattern.match(u"答：好"_s).hasMatch());
    EXPECT_NE(rules[0].color, rules[1].color);
    EXPECT_TRUE(parseHighlightRules(u"[bad]\npattern=(\ncolor=red\n[none]\ncolor=red\n"_s).isEmpty());
}

class HistoryTest : public TestHome
{
};

TEST_F(HistoryTest, InterviewerParticularsMatchTheWholeName)
{
    const QString dict = m_session->paths.dictionaryFile();
    ASSERT_TRUE(writeIni(dict, u"执法证号"_s, u"李张三"_s, u"999"_s));
    ASSERT_TRUE(writeIni(dict, u"执法证号"_s, u"张三"_s, u"A=1"_s));
    ASSERT_TRUE(writeIni(dict, u"单位"_s, u"张三"_s, u"某某纪委"_s));
    const auto p = DictionaryHistory::interviewerParticulars(dict, u" 张三 "_s);
    EXPECT_EQ(p.certificateNo, u"A=1"_s);
    EXPECT_EQ(p.unit, u"某某纪委"_s);
    EXPECT_EQ(p.post, QString());

    Transcript rec;
    rec.interviewer.name = u"王五"_s;
    rec.interviewer.idNumber = u"Z1"_s;
    rec.recorder.idNumber = u"Z9"_s;
    rec.place = u"谈话室"_s;
    const auto writes = DictionaryHistory::writesAfterSave(rec);
    QStringList flat;
    for (const auto &w : writes)
        flat << w.section + u'/' + w.key + u'=' + w.value;
    EXPECT_EQ(flat, (QStringList{u"谈话人/王五=王五"_s, u"执法证号/王五=Z1"_s, u"谈话地点/谈话室=谈话室"_s}));
}

// The entries of a save go into the dictionary in one rewrite that leaves the
// same file as writing them one key at a time; nothing new, no rewrite; a key
// that cannot be a name stops the writes there.
TEST_F(HistoryTest, EntriesOfASaveWrittenInOneRewriteLikeKeyByKey)
{
    const QString dict = m_session->paths.dictionaryFile();
    ASSERT_TRUE(writeIni(dict, u"谈话人"_s, u"张三"_s, u"张三"_s));
    ASSERT_TRUE(writeIni(dict, u"单位"_s, u"张三"_s, u"旧单位"_s));
    const QString keyByKey = path(u"keybykey.ini"_s);
    ASSERT_TRUE(QFile::copy(dict, keyByKey));

    const QList<DictionaryHistory::Write> writes = {
        {u"谈话人"_s, u"张三"_s, u"张三"_s},         // there already
        {u"单位"_s, u"张三"_s, u"第一审查调查室"_s}, // changed value
        {u"谈话人"_s, u"李四"_s, u"李四"_s},         // new key
        {u"执法证号"_s, u"李四"_s, u"ZF0002"_s},     // new key
        {u"新的栏目"_s, u"谈话室"_s, u"谈话室"_s},   // new section
        {u"单位"_s, u"李四"_s, u"案件审理室"_s},     // new key, earlier section
    };
    for (const auto &w : writes)
        ASSERT_TRUE(writeIni(keyByKey, w.section, w.key, w.value));
    QString error;
    ASSERT_TRUE(DictionaryHistory::write(dict, writes, &error)) << error.toStdString();
    QFile a(dict), b(keyByKey);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    a.close();

    // Nothing new: the file is not written.
    const QDateTime old(QDate(2001, 1, 1), QTime(8, 0));
    {
        QFile f(dict);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(DictionaryHistory::write(dict, writes, &error));
    EXPECT_EQ(QFileInfo(dict).lastModified(), old);

    // A key that cannot be a name: the entries before it are written, not those after.
    const QList<DictionaryHistory::Write> broken = {
        {u"谈话人"_s, u"王五"_s, u"王五"_s}, {u"谈话人"_s, u"="_s, u"x"_s}, {u"谈话人"_s, u"赵六"_s, u"赵六"_s}};
    EXPECT_FALSE(DictionaryHistory::write(dict, broken, &error));
    EXPECT_EQ(error, u"“=”不能作为设置项的名称。"_s);
    EXPECT_EQ(readIni(dict, u"谈话人"_s, u"王五"_s), u"王五"_s);
    EXPECT_EQ(readIni(dict, u"谈话人"_s, u"赵六"_s, u"none"_s), u"none"_s);
}

TEST_F(HistoryTest, RecoveryCopyRoundTripAndSetAside)
{
    const QString key = RecoveryStore::transcriptKey(EditorRequest::Mode::Correct, u"7"_s, u"7"_s);
    const QString path = RecoveryStore::filePath(m_home, u"张/三"_s, key);
    EXPECT_TRUE(path.startsWith(RecoveryStore::folder(m_home) + u'/'));
    EXPECT_FALSE(QFileInfo(path).fileName().contains(u'/'));
    RecoverySnapshot s;
    s.writtenAt = QDateTime(QDate(2026, 3, 9), QTime(10, 1, 2));
    s.userNo = u"张/三"_s;
    s.openedId = u"7"_s;
    s.mode = EditorRequest::Mode::Correct;
    s.countEditable = false;
    s.transcript.rowId = u"7"_s;
    s.transcript.number = u"11010120260309001"_s;
    s.transcript.subject.name = u"张\"三'%"_s;
    s.transcript.subject.workHistory = u"一\r\n二"_s;
    s.transcript.subject.partyDate = QDate(1990, 7, 1);
    s.transcript.start = QDateTime(QDate(2026, 3, 9), QTime(9, 5));
    s.transcript.cipherText = u"KEPT"_s;
    s.transcript.paragraphs = {u"问：甲"_s, u"答：乙"_s, QString()};
    ASSERT_TRUE(RecoveryStore::write(path, s));
    const auto back = RecoveryStore::read(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->writtenAt, s.writtenAt);
    EXPECT_EQ(back->userNo, s.userNo);
    EXPECT_EQ(back->openedId, s.openedId);
    EXPECT_EQ(back->mode, EditorRequest::Mode::Correct);
    EXPECT_FALSE(back->countEditable);
    EXPECT_EQ(back->transcript, s.transcript);
    EXPECT_EQ(back->bodyText(), u"问：甲\n答：乙\n"_s);
    {
        QFile stored(path);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        const QByteArray json = stored.readAll();
        EXPECT_TRUE(json.contains(R"("editorMode":"1")")); // the stored form of the mode
        EXPECT_TRUE(json.contains(R"("thdx_xm":)"));       // keyed by column, not by control
        EXPECT_FALSE(json.contains("edtXM"));
    }
    ASSERT_EQ(RecoveryStore::copiesOf(m_home, s.userNo).size(), 1);
    const QString aside = RecoveryStore::setAside(path, s.writtenAt);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(aside));
    EXPECT_TRUE(RecoveryStore::copiesOf(m_home, s.userNo).isEmpty()); // set aside: offered no more
    EXPECT_FALSE(RecoveryStore::read(path).has_value());
}

} // namespace
