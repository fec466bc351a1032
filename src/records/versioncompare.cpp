#include "records/versioncompare.h"

#include "core/transcriptfields.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace VersionCompare {

namespace {

// clang-format off
const QHash<QString, QString> &captionTable()
{
    static const QHash<QString, QString> table = {
        {u"ajbh"_s, u"笔录编号"_s},         {u"ajmc"_s, u"笔录名称"_s},           {u"thlb"_s, u"笔录类别"_s},
        {u"thlx"_s, u"谈话类型"_s},         {u"rylx"_s, u"人员类型"_s},           {u"thcs"_s, u"谈话次数"_s},
        {u"thkssj"_s, u"开始时间"_s},       {u"thjssj"_s, u"结束时间"_s},         {u"thdd"_s, u"谈话地点"_s},
        {u"thr"_s, u"谈话人"_s},            {u"thr_zjhm"_s, u"谈话人证件号码"_s}, {u"thr_dwzw"_s, u"谈话人单位"_s},
        {u"thr_zw"_s, u"谈话人职务"_s},     {u"thr1"_s, u"第二谈话人"_s},         {u"thr1_zjhm"_s, u"第二谈话人证件号码"_s},
        {u"thr1_dw"_s, u"第二谈话人单位"_s}, {u"thr1_zw"_s, u"第二谈话人职务"_s}, {u"jlr"_s, u"记录人"_s},
        {u"jlr_zjhm"_s, u"记录人证件号码"_s}, {u"jlr_dwzw"_s, u"记录人单位"_s},   {u"jlr_zw"_s, u"记录人职务"_s},
        {u"thdx_xm"_s, u"姓名"_s},          {u"thdx_cym"_s, u"曾用名"_s},         {u"thdx_xb"_s, u"性别"_s},
        {u"thdx_xl"_s, u"学历"_s},          {u"thdx_csrq"_s, u"出生日期"_s},      {u"thdx_nl"_s, u"年龄"_s},
        {u"thdx_mz"_s, u"民族"_s},          {u"thdx_zzmm"_s, u"政治面貌"_s},      {u"thdx_jg"_s, u"籍贯"_s},
        {u"thdx_gj"_s, u"国籍"_s},          {u"thdx_sfzm"_s, u"身份证号"_s},      {u"thdx_zw"_s, u"职务"_s},
        {u"thdx_gzdw"_s, u"工作单位"_s},    {u"thdx_zj"_s, u"职级"_s},            {u"thdx_rdsj"_s, u"入党时间"_s},
        {u"thdx_gzsj"_s, u"工作时间"_s},    {u"thdx_gzll"_s, u"工作履历"_s},      {u"thdx_jtzz"_s, u"家庭住址"_s},
        {u"thdx_lxfs"_s, u"联系方式"_s},    {u"thdx_rddb"_s, u"是否党代表、人大代表、政协委员"_s},
        {u"thdx_jtcy"_s, u"家庭主要成员情况"_s}, {u"thnr"_s, u"谈话内容"_s},     {u"sfjm"_s, u"加密"_s},
        {u"jmyz"_s, u"加密口令"_s},         {u"cuserno"_s, u"制作人"_s},
    };
    return table;
}
// clang-format on

QString shown(const TranscriptFields::Field &f, const Transcript &t)
{
    using TranscriptFields::Kind;
    switch (f.kind) {
    case Kind::Text:
        return f.value<QString>(t).trimmed();
    case Kind::Date:
        return f.value<QDate>(t).toString(u"yyyy-MM-dd"_s);
    case Kind::OptionalDate: {
        const auto &d = f.value<std::optional<QDate>>(t);
        return d ? d->toString(u"yyyy-MM-dd"_s) : QString();
    }
    case Kind::DateTime:
        return f.value<QDateTime>(t).toString(u"yyyy-MM-dd HH:mm"_s);
    case Kind::Flag:
        return f.value<bool>(t) ? u"是"_s : u"否"_s;
    case Kind::Body:
        break;
    }
    return {};
}

} // namespace

QString caption(const QString &column)
{
    return captionTable().value(column.toLower(), column);
}

QString captions(const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out << caption(c);
    return out.join(u"、"_s);
}

QList<Difference> particulars(const Transcript &before, const Transcript &after)
{
    QList<Difference> out;
    for (const TranscriptFields::Field &f : TranscriptFields::all()) {
        if (f.kind == TranscriptFields::Kind::Body || f.column == u"jmyz" || f.column == u"cuserno" ||
            f.column == u"sfjm")
            continue;
        const QString a = shown(f, before);
        const QString b = shown(f, after);
        if (a != b)
            out.append({f.column, caption(f.column), a, b});
    }
    return out;
}

} // namespace VersionCompare
