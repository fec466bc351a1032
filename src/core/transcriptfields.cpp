#include "core/transcriptfields.h"

#include "core/utilities.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace TranscriptFields {

namespace {

// The place of a member in a Transcript.
#define MEMBER(path) [](Transcript &t) -> ValueRef { return &t.path; }

const QString kLongDate = u"yyyy年M月d日"_s;
const QString kYearMonth = u"yyyy年M月"_s;
const QString kYear = u"yyyy年"_s;

QList<Field> buildTable()
{
    using K = Kind;
    // clang-format off
    return {
        // kind           column          element         JSON key        variable        placeholders            member
        {K::Text,         u"ajbh"_s,      u"AJBH"_s,      u"AJBH"_s,      {},             {},                     MEMBER(number)},
        {K::Text,         u"ajmc"_s,      u"AJMC"_s,      u"AJMC"_s,      {},             {},                     MEMBER(title)},
        {K::Text,         u"thlb"_s,      u"THLB"_s,      u"THLB"_s,      {},             {},                     MEMBER(category)},
        {K::Text,         u"thlx"_s,      u"THLX"_s,      u"THLX"_s,      {},             {},                     MEMBER(talkType)},
        {K::Text,         u"rylx"_s,      u"RYLX"_s,      u"RYLX"_s,      {},             {},                     MEMBER(personType)},
        {K::Text,         u"thcs"_s,      u"THCS"_s,      u"THCS"_s,      {},             {{u"#THCS"_s, 4}},      MEMBER(count)},
        {K::DateTime,     u"thkssj"_s,    u"THKSSJ"_s,    u"THKSSJ"_s,    u"thkssj"_s,
            {{u"#THKSSJ"_s, 7}, {u"#THSJ"_s, 7}, {u"#DTHSJ"_s, -1}, {u"#KN"_s, 7, u"yyyy"_s}, {u"#KY"_s, 3, u"M"_s},
             {u"#KR"_s, 3, u"d"_s}, {u"#KS"_s, 3, u"H"_s}, {u"#KF"_s, 3, u"m"_s}}, MEMBER(start)},
        {K::DateTime,     u"thjssj"_s,    u"THJSSJ"_s,    u"THJSSJ"_s,    u"thjssj"_s,
            {{u"#THJSSJ"_s, -1}, {u"#JY"_s, 3, u"M"_s}, {u"#JR"_s, 3, u"d"_s}, {u"#JS"_s, 3, u"H"_s},
             {u"#JF"_s, 3, u"m"_s}}, MEMBER(end)},
        {K::Text,         u"thdd"_s,      u"THDD"_s,      u"THDD"_s,      u"thdd"_s,      {{u"#THDD"_s, 7}},      MEMBER(place)},
        {K::Text,         u"thr"_s,       u"THR_XM"_s,    u"THR_XM"_s,    u"thr_xm"_s,    {{u"#THR_XM"_s, 6}},    MEMBER(interviewer.name)},
        {K::Text,         u"thr_zjhm"_s,  u"THR_ZJHM"_s,  u"THR_ZJHM"_s,  u"thr_zjhm"_s,  {{u"#THR_ZJHM"_s, 3}},  MEMBER(interviewer.idNumber)},
        {K::Text,         u"thr_dwzw"_s,  u"THR_DW"_s,    u"THR_DW"_s,    u"thr_dw"_s,    {{u"#THR_DW"_s, 3}},    MEMBER(interviewer.unit)},
        {K::Text,         u"thr_zw"_s,    u"THR_ZW"_s,    u"THR_ZW"_s,    u"thr_zw"_s,    {{u"#THR_ZW"_s, 3}},    MEMBER(interviewer.post)},
        {K::Text,         u"thr1"_s,      u"THR1_XM"_s,   u"THR1_XM"_s,   u"thr1_xm"_s,   {{u"#THR1_XM"_s, 6}},   MEMBER(secondInterviewer.name)},
        {K::Text,         u"thr1_zjhm"_s, u"THR1_ZJHM"_s, u"THR1_ZJHM"_s, u"thr1_zjhm"_s, {{u"#THR1_ZJHM"_s, 3}}, MEMBER(secondInterviewer.idNumber)},
        {K::Text,         u"thr1_dw"_s,   u"THR1_DW"_s,   u"THR1_DW"_s,   u"thr1_dw"_s,   {{u"#THR1_DW"_s, 3}},   MEMBER(secondInterviewer.unit)},
        {K::Text,         u"thr1_zw"_s,   u"THR1_ZW"_s,   u"THR1_ZW"_s,   u"thr1_zw"_s,   {{u"#THR1_ZW"_s, 3}},   MEMBER(secondInterviewer.post)},
        {K::Text,         u"jlr"_s,       u"JLR_XM"_s,    u"JLR_XM"_s,    u"jlr_xm"_s,    {{u"#JLR_XM"_s, 6}},    MEMBER(recorder.name)},
        {K::Text,         u"jlr_zjhm"_s,  u"JLR_ZJHM"_s,  u"JLR_ZJHM"_s,  u"jlr_zjhm"_s,  {{u"#JLR_ZJHM"_s, 3}},  MEMBER(recorder.idNumber)},
        {K::Text,         u"jlr_dwzw"_s,  u"JLR_DW"_s,    u"JLR_DWZW"_s,  u"jlr_dw"_s,    {{u"#JLR_DW"_s, 3}},    MEMBER(recorder.unit)},
        {K::Text,         u"jlr_zw"_s,    u"JLR_ZW"_s,    u"JLR_ZW"_s,    u"jlr_zw"_s,    {{u"#JLR_ZW"_s, 3}},    MEMBER(recorder.post)},
        {K::Text,         u"thdx_xm"_s,   u"THDX_XM"_s,   u"THDX_XM"_s,   u"thdx_xm"_s,   {{u"#THDX_XM"_s, 4}},   MEMBER(subject.name)},
        {K::Text,         u"thdx_cym"_s,  u"THDX_CYM"_s,  u"THDX_CYM"_s,  u"thdx_cym"_s,  {},                     MEMBER(subject.formerName)},
        {K::Text,         u"thdx_xb"_s,   u"THDX_XB"_s,   u"THDX_XB"_s,   u"thdx_xb"_s,   {{u"#THDX_XB"_s, 4}},   MEMBER(subject.sex)},
        {K::Text,         u"thdx_xl"_s,   u"THDX_XL"_s,   u"THDX_XL"_s,   u"thdx_xl"_s,   {{u"#THDX_XL"_s, 3}},   MEMBER(subject.education)},
        {K::Date,         u"thdx_csrq"_s, u"THDX_CSRQ"_s, u"THDX_CSRQ"_s, u"thdx_csrq"_s,
            {{u"#THDX_CSNY"_s, 7, kYearMonth}, {u"#THDX_CSRQ"_s, 7, kLongDate}}, MEMBER(subject.birthDate)},
        {K::Text,         u"thdx_nl"_s,   u"THDX_NL"_s,   u"THDX_NL"_s,   u"thdx_nl"_s,   {{u"#THDX_NL"_s, 3}},   MEMBER(subject.age)},
        {K::Text,         u"thdx_mz"_s,   u"THDX_MZ"_s,   u"THDX_MZ"_s,   u"thdx_mz"_s,   {{u"#THDX_MZ"_s, 3}},   MEMBER(subject.ethnicGroup)},
        {K::Text,         u"thdx_zzmm"_s, u"THDX_ZZMM"_s, u"THDX_ZZMM"_s, u"thdx_zzmm"_s, {{u"#THDX_ZZMM"_s, 0}}, MEMBER(subject.politicalStatus)},
        {K::Text,         u"thdx_jg"_s,   u"THDX_JG"_s,   u"THDX_JG"_s,   u"thdx_jg"_s,   {{u"#THDX_JG"_s, 3}},   MEMBER(subject.nativePlace)},
        {K::Text,         u"thdx_sfzm"_s, u"THDX_SFZM"_s, u"THDX_SFZM"_s, u"thdx_sfzh"_s, {{u"#THDX_SFZH"_s, 7}}, MEMBER(subject.idCardNo)},
        {K::Text,         u"thdx_zw"_s,   u"THDX_ZW"_s,   u"THDX_ZW"_s,   u"thdx_zw"_s,   {{u"#THDX_ZW"_s, 3}},   MEMBER(subject.post)},
        {K::Text,         u"thdx_gzdw"_s, u"THDX_GZDW"_s, u"THDX_GZDW"_s, u"thdx_gzdw"_s, {{u"#THDX_GZDW"_s, 3}}, MEMBER(subject.workUnit)},
        {K::Text,         u"thdx_zj"_s,   u"THDX_ZJ"_s,   u"THDX_ZJ"_s,   u"thdx_zj"_s,   {{u"#THDX_ZJ"_s, 3}},   MEMBER(subject.rank)},
        {K::OptionalDate, u"thdx_rdsj"_s, u"THDX_RDSJ"_s, u"THDX_RDSJ"_s, u"thdx_rdsj"_s,
            {{u"#THDX_RDSJ"_s, 7, kLongDate}, {u"#THDX_RDNY"_s, 7, kYearMonth}, {u"#THDX_RDN"_s, 7, kYear}}, MEMBER(subject.partyDate)},
        {K::OptionalDate, u"thdx_gzsj"_s, u"THDX_GZSJ"_s, u"THDX_GZSJ"_s, u"thdx_gzsj"_s,
            {{u"#THDX_GZSJ"_s, 7, kLongDate}, {u"#THDX_GZNY"_s, 7, kYearMonth}, {u"#THDX_GZN"_s, 7, kYear}}, MEMBER(subject.workDate)},
        {K::Text,         u"thdx_gzll"_s, u"THDX_GZLL"_s, u"THDX_GZLL"_s, u"thdx_gzll"_s, {{u"#THDX_GZLL"_s, 3}}, MEMBER(subject.workHistory)},
        {K::Text,         u"thdx_jtzz"_s, u"THDX_JTZZ"_s, u"THDX_JTZZ"_s, u"thdx_jtzz"_s, {{u"#THDX_JTZZ"_s, 7}}, MEMBER(subject.homeAddress)},
        {K::Text,         u"thdx_lxfs"_s, u"THDX_LXFS"_s, u"THDX_LXFS"_s, u"thdx_lxfs"_s, {{u"#THDX_LXFS"_s, 7}}, MEMBER(subject.contact)},
        {K::Text,         u"thdx_rddb"_s, u"THDX_RDDB"_s, u"THDX_RDDB"_s, u"thdx_rddb"_s, {{u"#THDX_RDDB"_s, 3}}, MEMBER(subject.deputyStatus)},
        {K::Body,         u"thnr"_s,      u"THNR"_s,      u"THNR"_s,      {},             {},                     MEMBER(paragraphs)},
        // Kept in thxx only.
        {K::Text,         u"thdx_gj"_s,   {},             {},             {},             {},                     MEMBER(subject.nationality)},
        {K::Text,         u"thdx_jtcy"_s, {},             {},             {},             {{u"#THDX_JTCY"_s, 3}}, MEMBER(subject.family)},
        {K::Flag,         u"sfjm"_s,      {},             {},             {},             {},                     MEMBER(enciphered)},
        {K::Text,         u"jmyz"_s,      {},             {},             {},             {},                     MEMBER(lockCheck)},
        {K::Text,         u"cuserno"_s,   {},             {},             {},             {},                     MEMBER(ownerNo)},
    };
    // clang-format on
}

#undef MEMBER

struct Index
{
    QList<Field> fields = buildTable();
    QHash<QString, qsizetype> byColumn, byElement, byJsonKey;
    Index()
    {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            byColumn.insert(fields[i].column.toLower(), i);
            if (!fields[i].element.isEmpty())
                byElement.insert(fields[i].element.toLower(), i);
            if (!fields[i].jsonKey.isEmpty())
                byJsonKey.insert(fields[i].jsonKey.toLower(), i);
        }
    }
    const Field *find(const QHash<QString, qsizetype> &h, QStringView name) const
    {
        const auto it = h.constFind(name.toString().toLower());
        return it == h.cend() ? nullptr : &fields[*it];
    }
};

const Index &index()
{
    static const Index i;
    return i;
}

} // namespace

const QList<Field> &all()
{
    return index().fields;
}

const QStringList &jsonKeyOrder()
{
    static const QStringList keys = {
        u"AJBH"_s,      u"AJMC"_s,      u"THLB"_s,      u"THLX"_s,      u"RYLX"_s,      u"THCS"_s,      u"THKSSJ"_s,
        u"THJSSJ"_s,    u"THDD"_s,      u"THR_XM"_s,    u"THR1_XM"_s,   u"THR_ZJHM"_s,  u"THR1_ZJHM"_s, u"THR_DW"_s,
        u"THR_ZW"_s,    u"THR1_ZW"_s,   u"THR1_DW"_s,   u"JLR_XM"_s,    u"JLR_ZJHM"_s,  u"JLR_DWZW"_s,  u"JLR_ZW"_s,
        u"THDX_XM"_s,   u"THDX_CYM"_s,  u"THDX_XB"_s,   u"THDX_XL"_s,   u"THDX_CSRQ"_s, u"THDX_NL"_s,   u"THDX_MZ"_s,
        u"THDX_ZZMM"_s, u"THDX_JG"_s,   u"THDX_SFZM"_s, u"THDX_ZW"_s,   u"THDX_GZDW"_s, u"THDX_ZJ"_s,   u"THDX_RDSJ"_s,
        u"THDX_GZSJ"_s, u"THDX_GZLL"_s, u"THDX_JTZZ"_s, u"THDX_LXFS"_s, u"THDX_RDDB"_s, u"THNR"_s,
    };
    return keys;
}

const Field *byColumn(QStringView column)
{
    return index().find(index().byColumn, column);
}

const Field *byElement(QStringView element)
{
    return index().find(index().byElement, element);
}

const Field *byJsonKey(QStringView key)
{
    return index().find(index().byJsonKey, key);
}

bool keepsLineBreaks(QStringView column)
{
    return column.compare(u"thnr"_s, Qt::CaseInsensitive) == 0 ||
           column.compare(u"thdx_gzdw"_s, Qt::CaseInsensitive) == 0 ||
           column.compare(u"thdx_gzll"_s, Qt::CaseInsensitive) == 0 ||
           column.compare(u"thdx_jtcy"_s, Qt::CaseInsensitive) == 0;
}

void cleanTexts(Transcript &t)
{
    for (const Field &f : all()) {
        if (f.kind == Kind::Text) {
            QString &v = f.value<QString>(t);
            v = withoutControlCharacters(v, keepsLineBreaks(f.column));
        }
    }
    if (!t.enciphered)
        t.setBodyText(withoutControlCharacters(t.bodyText(), true));
}

QString text(const Transcript &t, QStringView column)
{
    const Field *f = byColumn(column);
    return f && f->kind == Kind::Text ? f->value<QString>(t) : QString();
}

void setText(Transcript &t, QStringView column, const QString &value)
{
    if (const Field *f = byColumn(column); f && f->kind == Kind::Text)
        f->value<QString>(t) = value;
}

} // namespace TranscriptFields
