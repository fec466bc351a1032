#include "admin/templatehelp.h"

#include "authoring/questiontemplate.h"
#include "office/transcriptwordexport.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace TemplateHelp {

namespace {

// The meaning of every placeholder any table may hold.
const QHash<QString, QString> &meanings()
{
    static const QHash<QString, QString> table = {
        {u"#THCS"_s, u"谈话次数"_s},
        {u"#DW1"_s, u"第二单位名称（打印设置中设置时才替换）"_s},
        {u"#DWQC"_s, u"单位全称"_s},
        {u"#DWMC"_s, u"单位全称"_s},
        {u"#DWJC"_s, u"单位简称"_s},
        {u"#DW"_s, u"单位全称"_s},
        {u"#BADW"_s, u"办案单位"_s},
        {u"#THKSSJ"_s, u"谈话开始时间"_s},
        {u"#THJSSJ"_s, u"谈话结束时间"_s},
        {u"#THSJ"_s, u"谈话时间（开始至结束）"_s},
        {u"#DTHSJ"_s, u"谈话时间（开始日期时刻至结束时刻）"_s},
        {u"#KN"_s, u"开始时间的年"_s},
        {u"#KY"_s, u"开始时间的月"_s},
        {u"#KR"_s, u"开始时间的日"_s},
        {u"#KS"_s, u"开始时间的时"_s},
        {u"#KF"_s, u"开始时间的分"_s},
        {u"#JY"_s, u"结束时间的月"_s},
        {u"#JR"_s, u"结束时间的日"_s},
        {u"#JS"_s, u"结束时间的时"_s},
        {u"#JF"_s, u"结束时间的分"_s},
        {u"#THDD"_s, u"谈话地点"_s},
        {u"#THR_XM"_s, u"谈话人姓名"_s},
        {u"#THR_ZJHM"_s, u"谈话人证件号码"_s},
        {u"#THR_DW"_s, u"谈话人单位"_s},
        {u"#THR_ZW"_s, u"谈话人职务"_s},
        {u"#THR1_XM"_s, u"第二谈话人姓名"_s},
        {u"#THR1_ZJHM"_s, u"第二谈话人证件号码"_s},
        {u"#THR1_DW"_s, u"第二谈话人单位"_s},
        {u"#THR1_ZW"_s, u"第二谈话人职务"_s},
        {u"#GTHR_XM"_s, u"两位谈话人姓名（以“、”隔开）"_s},
        {u"#GTHR_ZJHM"_s, u"两位谈话人证件号码（以“、”隔开）"_s},
        {u"#GTHR_DW"_s, u"两位谈话人单位（以“、”隔开）"_s},
        {u"#GTHR_ZW"_s, u"两位谈话人职务（以“、”隔开）"_s},
        {u"#JLR_XM"_s, u"记录人姓名"_s},
        {u"#JLR_ZJHM"_s, u"记录人证件号码"_s},
        {u"#JLR_DW"_s, u"记录人单位"_s},
        {u"#JLR_ZW"_s, u"记录人职务"_s},
        {u"#THDX_XM"_s, u"谈话对象姓名"_s},
        {u"#THDX_CYM"_s, u"谈话对象曾用名"_s},
        {u"#THDX_XB"_s, u"谈话对象性别"_s},
        {u"#THDX_XL"_s, u"谈话对象学历"_s},
        {u"#THDX_NL"_s, u"谈话对象年龄"_s},
        {u"#THDX_MZ"_s, u"谈话对象民族"_s},
        {u"#THDX_ZZMM"_s, u"谈话对象政治面貌"_s},
        {u"#THDX_JG"_s, u"谈话对象籍贯"_s},
        {u"#THDX_SFZH"_s, u"谈话对象身份证号"_s},
        {u"#THDX_ZJ"_s, u"谈话对象职级"_s},
        {u"#THDX_GZDW"_s, u"谈话对象工作单位"_s},
        {u"#THDX_ZW"_s, u"谈话对象职务"_s},
        {u"#THDX_JTZZ"_s, u"谈话对象家庭住址"_s},
        {u"#THDX_LXFS"_s, u"谈话对象联系方式"_s},
        {u"#THDX_GZLL"_s, u"谈话对象工作履历"_s},
        {u"#THDX_JTCY"_s, u"谈话对象家庭成员"_s},
        {u"#THDX_RDDB"_s, u"谈话对象人大代表、政协委员情况"_s},
        {u"#THDX_CSRQ"_s, u"出生日期（年月日）"_s},
        {u"#THDX_CSNY"_s, u"出生年月"_s},
        {u"#THDX_CSN"_s, u"出生年份"_s},
        {u"#THDX_RDSJ"_s, u"入党时间（年月日）"_s},
        {u"#THDX_RDNY"_s, u"入党年月"_s},
        {u"#THDX_RDN"_s, u"入党年份"_s},
        {u"#THDX_GZSJ"_s, u"参加工作时间（年月日）"_s},
        {u"#THDX_GZNY"_s, u"参加工作年月"_s},
        {u"#THDX_GZN"_s, u"参加工作年份"_s},
        {u"#GRQK"_s, u"个人基本情况"_s},
        {u"#yyyymmdd"_s, u"当天日期"_s},
        {u"#BLMC"_s, u"笔录名称"_s},
    };
    return table;
}

QString explanation(Kind kind)
{
    switch (kind) {
    case Kind::Question:
        return u"提问模板保存在程序目录的“提问模板”文件夹中，每个模板是一个文本文件（.txt），"
               "并登记在该文件夹的 zdxx.ini 中。模板中每行一个问题；问题下面以“答”开头的行是该问题的默认回答，"
               "可以有多行。“回答.txt”中每行是一条常用回答。问题和回答中可以使用下列替换符，"
               "插入笔录时替换为笔录中填写的内容：\n"_s;
    case Kind::WordExport:
        return u"导出WORD文件的模板保存在程序目录的“导出模板”文件夹中，“谈话笔录”、“询问笔录”、“讯问笔录”"
               "各有模板文件，可以用 WORD 或 WPS 修改其中的文字和格式；模板的第二段是写入笔录正文的位置。"
               "本功能需要安装 WPS 2013 或 OFFICE WORD 2010 及以上版本。模板中可以使用下列替换符，"
               "导出时替换为笔录的内容：\n"_s;
    case Kind::Document:
        return u"呈报文件模板保存在程序目录的“呈报模板”文件夹中，模板文件须登记在该文件夹的 zdxx.ini 中，"
               "才会出现在文书呈请的模板列表里。可以用 WORD 或 WPS 修改模板，"
               "本功能需要安装 WPS 2013 或 OFFICE WORD 2010 及以上版本。模板中可以使用下列替换符，"
               "生成文书时替换为人员的信息：\n"_s;
    }
    return {};
}

} // namespace

const QList<Source> &sources()
{
    static const QList<Source> list = {
        {Kind::Question, &questionTemplatePlaceholders}, {Kind::WordExport, &TranscriptWordExport::placeholderNames},
        // The documents' placeholder table joins here as {Kind::Document, ...}.
    };
    return list;
}

QStringList placeholders(Kind kind)
{
    QStringList names;
    for (const Source &source : sources()) {
        if (source.kind != kind)
            continue;
        for (const QString &name : source.names())
            if (!names.contains(name))
                names.append(name);
    }
    return names;
}

QString meaning(const QString &placeholder)
{
    return meanings().value(placeholder);
}

QString placeholderList(Kind kind)
{
    QString text;
    for (const QString &name : placeholders(kind))
        text += name + u"  --"_s + meaning(name) + u'\n';
    return text;
}

QString helpText(Kind kind)
{
    const QString list = placeholderList(kind);
    return explanation(kind) + (list.isEmpty() ? u"（暂无可用的替换符）\n"_s : list);
}

} // namespace TemplateHelp
