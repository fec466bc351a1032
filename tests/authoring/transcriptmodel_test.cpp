// The transcript model and its field table: the names of every field, the
// store's columns, a save/load round trip and the report variables.
#include "authoring/transcriptstore.h"
#include "core/database.h"
#include "core/sqldialect.h"
#include "core/transcriptfields.h"
#include "printing/reportvalues.h"

#include "qtprinters.h"
#include "testhome.h"

#include <QSet>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TranscriptFields::Kind;

namespace {

QStringList namesOf(QString TranscriptFields::Field::*name)
{
    QStringList out;
    for (const auto &f : TranscriptFields::all())
        if (!(f.*name).isEmpty())
            out << f.*name;
    return out;
}

// A transcript whose every text field holds its own column name.
Transcript filledTranscript()
{
    Transcript t;
    for (const auto &f : TranscriptFields::all())
        if (f.kind == Kind::Text)
            f.value<QString>(t) = u"v-"_s + f.column;
    t.start = QDateTime(QDate(2026, 3, 9), QTime(9, 5));
    t.end = QDateTime(QDate(2026, 3, 9), QTime(11, 30));
    t.subject.birthDate = QDate(1949, 12, 31);
    t.subject.partyDate = QDate(1970, 7, 1);
    t.subject.workDate = std::nullopt;
    t.paragraphs = {u"问：你好。"_s, u"答：你好。"_s, QString()};
    return t;
}

TEST(TranscriptFieldTable, ExchangeNamesAndOrders)
{
    // The element order of the XML record, and the JSON key order, which differs.
    const QStringList elements = {
        u"AJBH"_s,      u"AJMC"_s,      u"THLB"_s,      u"THLX"_s,      u"RYLX"_s,      u"THCS"_s,    u"THKSSJ"_s,
        u"THJSSJ"_s,    u"THDD"_s,      u"THR_XM"_s,    u"THR_ZJHM"_s,  u"THR_DW"_s,    u"THR_ZW"_s,  u"THR1_XM"_s,
        u"THR1_ZJHM"_s, u"THR1_DW"_s,   u"THR1_ZW"_s,   u"JLR_XM"_s,    u"JLR_ZJHM"_s,  u"JLR_DW"_s,  u"JLR_ZW"_s,
        u"THDX_XM"_s,   u"THDX_CYM"_s,  u"THDX_XB"_s,   u"THDX_XL"_s,   u"THDX_CSRQ"_s, u"THDX_NL"_s, u"THDX_MZ"_s,
        u"THDX_ZZMM"_s, u"THDX_JG"_s,   u"THDX_SFZM"_s, u"THDX_ZW"_s,   u"THDX_GZDW"_s, u"THDX_ZJ"_s, u"THDX_RDSJ"_s,
        u"THDX_GZSJ"_s, u"THDX_GZLL"_s, u"THDX_JTZZ"_s, u"THDX_LXFS"_s, u"THDX_RDDB"_s, u"THNR"_s};
    EXPECT_EQ(namesOf(&TranscriptFields::Field::element), elements);
    const QStringList keys = namesOf(&TranscriptFields::Field::jsonKey);
    EXPECT_EQ(QSet<QString>(keys.cbegin(), keys.cend()),
              QSet<QString>(TranscriptFields::jsonKeyOrder().cbegin(), TranscriptFields::jsonKeyOrder().cend()));
    EXPECT_EQ(TranscriptFields::jsonKeyOrder().size(), keys.size());
    EXPECT_NE(TranscriptFields::jsonKeyOrder(), keys);

    // Where the names part ways.
    struct Case
    {
        const char16_t *column, *element, *jsonKey, *variable;
    };
    const Case cases[] = {
        {u"thr", u"THR_XM", u"THR_XM", u"thr_xm"},
        {u"thr_dwzw", u"THR_DW", u"THR_DW", u"thr_dw"},
        {u"jlr_dwzw", u"JLR_DW", u"JLR_DWZW", u"jlr_dw"},
        {u"thdx_sfzm", u"THDX_SFZM", u"THDX_SFZM", u"thdx_sfzh"},
        {u"thdx_gj", u"", u"", u""},
        {u"thdx_jtcy", u"", u"", u""},
    };
    for (const Case &c : cases) {
        const auto *f = TranscriptFields::byColumn(QString::fromUtf16(c.column).toUpper());
        ASSERT_NE(f, nullptr) << QString::fromUtf16(c.column).toStdString();
        EXPECT_EQ(f->element, QString::fromUtf16(c.element));
        EXPECT_EQ(f->jsonKey, QString::fromUtf16(c.jsonKey));
        EXPECT_EQ(f->variable, QString::fromUtf16(c.variable));
        if (*c.element) {
            EXPECT_EQ(TranscriptFields::byElement(f->element), f);
        }
        if (*c.jsonKey) {
            EXPECT_EQ(TranscriptFields::byJsonKey(f->jsonKey), f);
        }
    }
    EXPECT_EQ(TranscriptFields::byElement(u"JLR_DWZW"), nullptr);
    EXPECT_EQ(TranscriptFields::byColumn(u"id"), nullptr);
}

TEST(TranscriptFieldTable, EveryFieldHasItsOwnMember)
{
    const Transcript t = filledTranscript();
    QSet<QString> seen;
    for (const auto &f : TranscriptFields::all()) {
        EXPECT_FALSE(seen.contains(f.column)) << qPrintable(f.column);
        seen.insert(f.column);
        if (f.kind == Kind::Text) {
            EXPECT_EQ(TranscriptFields::text(t, f.column), u"v-"_s + f.column);
        }
    }
    EXPECT_EQ(t.subject.idCardNo, u"v-thdx_sfzm"_s);
    EXPECT_EQ(t.secondInterviewer.unit, u"v-thr1_dw"_s);
    EXPECT_EQ(t.recorder.unit, u"v-jlr_dwzw"_s);
    EXPECT_EQ(t.ownerNo, u"v-cuserno"_s);
    EXPECT_EQ(TranscriptFields::byColumn(u"thkssj")->value<QDateTime>(t), t.start);
    EXPECT_EQ(TranscriptFields::byColumn(u"thdx_rdsj")->value<std::optional<QDate>>(t), QDate(1970, 7, 1));
    EXPECT_EQ(TranscriptFields::byColumn(u"thnr")->value<QStringList>(t), t.paragraphs);
}

TEST(TranscriptModel, BodyIsStoredAsLinesJoinedByCrLf)
{
    Transcript t;
    t.setStoredBody(u"问：甲\r\n答：乙\n丙\r\n"_s);
    EXPECT_EQ(t.paragraphs, (QStringList{u"问：甲"_s, u"答：乙\n丙"_s, QString()}));
    EXPECT_EQ(t.storedBody(), u"问：甲\r\n答：乙\n丙\r\n"_s);
    t.setBodyText(QString());
    EXPECT_TRUE(t.paragraphs.isEmpty());

    t.enciphered = true;
    t.setStoredBody(u"QUJD\r\n"_s);
    EXPECT_TRUE(t.paragraphs.isEmpty());
    EXPECT_EQ(t.cipherText, u"QUJD\r\n"_s);
    EXPECT_EQ(t.storedBody(), u"QUJD\r\n"_s);
}

TEST(TranscriptModel, ReportVariablesOfAFilledTranscript)
{
    Transcript t;
    t.start = QDateTime(QDate(2026, 3, 9), QTime(9, 5));
    t.end = QDateTime(QDate(2026, 3, 9), QTime(11, 30));
    t.interviewer = {u"李四"_s, u"A1"_s, u"某某市纪委"_s, u"科员"_s};
    t.secondInterviewer.name = u"赵六"_s;
    t.secondInterviewer.post = u"主任"_s;
    t.recorder.name = u"王五"_s;
    t.subject.idCardNo = u"11010519491231002X"_s;
    t.subject.birthDate = QDate(1949, 12, 31);
    t.subject.partyDate = QDate(1970, 7, 1);
    t.subject.workUnit = u"某某局"_s;
    const QHash<QString, QString> v = reportVariables(t);
    const std::pair<const char16_t *, const char16_t *> expected[] = {
        {u"thr_dw", u"某某市纪委"},
        {u"thr_dwzw", u"某某市纪委 科员"},
        {u"thr1_dwzw", u"主任"},
        {u"gthr_xm", u"李四、赵六"},
        {u"gthr_zw", u"科员、主任"},
        {u"gthr_dw", u"某某市纪委"},
        {u"gthr_dwzw", u"某某市纪委 科员、主任"},
        {u"jlr_xm", u"王五"},
        {u"thdx_sfzh", u"11010519491231002X"},
        {u"thdx_csrq", u"1949年12月31日"},
        {u"thdx_csny", u"1949年12月"},
        {u"thdx_rdsj", u"1970年7月1日"},
        {u"thdx_gzsj", u""},
        {u"thdx_gzdwzw", u"某某局"},
        {u"thkssj", u"2026年3月9日9时5分"},
        {u"thsj", u"2026年3月9日9时5分 至 2026年3月9日11时30分"},
        {u"thsj_kn", u"2026"},
        {u"thsj_df", u"30"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(v.value(QString::fromUtf16(name)), QString::fromUtf16(value))
            << QString::fromUtf16(name).toStdString();

    // Exactly the names a particulars item may use.
    QStringList names = v.keys();
    names.sort();
    QStringList wanted = {u"thsj"_s,        u"thkssj"_s,    u"thjssj"_s,    u"thdd"_s,      u"thdx_xm"_s,
                          u"thdx_cym"_s,    u"thdx_xb"_s,   u"thdx_csny"_s, u"thdx_csrq"_s, u"thdx_nl"_s,
                          u"thdx_sfzh"_s,   u"thdx_mz"_s,   u"thdx_zzmm"_s, u"thdx_jg"_s,   u"thdx_xl"_s,
                          u"thdx_gzsj"_s,   u"thdx_rdsj"_s, u"thdx_gzdw"_s, u"thdx_zw"_s,   u"thdx_zj"_s,
                          u"thdx_gzdwzw"_s, u"thdx_jtzz"_s, u"thdx_lxfs"_s, u"thdx_gzll"_s, u"thdx_rddb"_s};
    for (const char16_t *part : {u"n", u"y", u"r", u"s", u"f"})
        wanted << u"thsj_k"_s + QString::fromUtf16(part) << u"thsj_d"_s + QString::fromUtf16(part);
    for (const char16_t *who : {u"thr", u"thr1", u"gthr", u"jlr"})
        for (const char16_t *what : {u"_xm", u"_zjhm", u"_dw", u"_zw", u"_dwzw"})
            wanted << QString::fromUtf16(who) + QString::fromUtf16(what);
    wanted.sort();
    EXPECT_EQ(names, wanted);
}

class TranscriptStoreTest : public DatabaseTestHome
{
protected:
    Transcript saveAndLoad(const Transcript &t)
    {
        TranscriptStore::SaveRequest req;
        req.transcript = t;
        req.adminNo = u"110101"_s;
        req.loginUserNo = u"0001"_s;
        req.now = QDateTime(QDate(2026, 3, 9), QTime(12, 0));
        const auto out = TranscriptStore::save(m_session->database(), req);
        EXPECT_TRUE(out.ok) << out.error.toStdString();
        EXPECT_EQ(out.transcriptNo, u"11010120260309001"_s);
        QString error;
        const auto back = TranscriptStore::load(m_session->database(), out.id, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(back.has_value());
        return back.value_or(Transcript());
    }
};

TEST_F(TranscriptStoreTest, WritesEveryColumnOfTheTableOnce)
{
    QSet<QString> schema;
    for (const QString &name : Db::columnNames(m_session->database(), u"thxx"_s))
        schema.insert(name.toLower());
    ASSERT_FALSE(schema.isEmpty());

    const QStringList inserted = TranscriptStore::insertedColumns();
    EXPECT_EQ(QSet<QString>(inserted.cbegin(), inserted.cend()).size(), inserted.size());
    EXPECT_EQ(inserted.size(), TranscriptFields::all().size());
    for (const auto &f : TranscriptFields::all()) {
        EXPECT_TRUE(inserted.contains(f.column)) << qPrintable(f.column);
        EXPECT_TRUE(schema.contains(f.column)) << qPrintable(f.column);
    }
    // The number and the owner are set when the row is made, never changed.
    const QStringList updated = TranscriptStore::updatedColumns();
    EXPECT_FALSE(updated.contains(u"ajbh"_s));
    EXPECT_FALSE(updated.contains(u"cuserno"_s));
    EXPECT_EQ(updated.size(), inserted.size() - 2);
}

TEST_F(TranscriptStoreTest, RoundTripKeepsEveryFieldAndNullDates)
{
    Transcript t = filledTranscript();
    t.number.clear();
    t.rowId.clear();
    t.lockCheck.clear(); // kept only with an enciphered body
    const Transcript back = saveAndLoad(t);

    Transcript expected = t;
    expected.rowId = back.rowId;
    expected.number = u"11010120260309001"_s;
    expected.ownerNo = u"0001"_s;
    EXPECT_FALSE(back.rowId.isEmpty());
    EXPECT_FALSE(back.subject.workDate.has_value());
    EXPECT_EQ(back.subject.partyDate, QDate(1970, 7, 1));
    EXPECT_EQ(back.paragraphs, t.paragraphs);
    EXPECT_EQ(back, expected);
}

TEST_F(TranscriptStoreTest, EncipheredBodyKeepsCipherTextAndCheckValue)
{
    Transcript t = filledTranscript();
    t.number.clear();
    t.enciphered = true;
    t.cipherText = u"QUJDREVG"_s;
    t.paragraphs.clear();
    t.lockCheck = u"check"_s;
    const Transcript back = saveAndLoad(t);
    EXPECT_TRUE(back.enciphered);
    EXPECT_EQ(back.cipherText, u"QUJDREVG"_s);
    EXPECT_TRUE(back.paragraphs.isEmpty());
    EXPECT_EQ(back.lockCheck, u"check"_s);
}

} // namespace
