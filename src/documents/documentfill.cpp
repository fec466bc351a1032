#include "documents/documentfill.h"

#include "core/inifile.h"
#include "office/docxdocument.h"
#include "printing/printstyle.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace DocumentFill {

namespace {

// Stands for "#DW1" while "#DW" is replaced (private-use characters cannot be typed in a template).
const QString kShieldedDw1 = u"\uE000DW1\uE001"_s;

QString dateText(const QDate &d, const QString &format)
{
    return d.isValid() ? d.toString(format) : QString();
}

} // namespace

QString personalStatement(const PersonRecord &p)
{
    return u"我叫"_s + p.xm.trimmed() + u"，曾用名"_s + p.cym.trimmed() + u"，"_s + p.xb.trimmed() + u"，"_s +
           dateText(p.csrq, u"yyyy年M月d日"_s) + u"出生"_s + u"，"_s + p.mz.trimmed() + u"，"_s + p.xl.trimmed() +
           u"文化程度"_s + u"，"_s + p.jg.trimmed() + u"人"_s + u"，身份证号"_s + p.sfzm.trimmed() + u"，职务"_s +
           p.zw.trimmed() + u"，家住"_s + p.jtzz.trimmed() + u"，联系方式"_s + p.lxfs.trimmed();
}

QList<std::pair<QString, QString>> replacements(const PersonRecord *person, const Context &c)
{
    QList<std::pair<QString, QString>> out;
    const QString unitName = c.unit.name;
    out.append({u"#yyyymmdd"_s, c.today.toString(u"yyyy年M月d日"_s)});
    out.append({u"#DWMC"_s, unitName});
    out.append({u"#DWJC"_s, c.unit.shortName});
    out.append({u"#BADW"_s, c.unit.shortName});
    if (person)
        out.append({u"#GRQK"_s, personalStatement(*person)});
    const QString second = c.secondUnitName.trimmed();
    out.append({u"#DW1"_s, second.isEmpty() ? kShieldedDw1 : second});
    out.append({u"#DWQC"_s, unitName});

    const PersonRecord none;
    const PersonRecord &p = person ? *person : none;
    auto text = [](const QString &value, int fill) {
        const QString t = value.trimmed();
        return t.isEmpty() ? QString(fill, u' ') : t;
    };
    auto date = [](const QDate &d, const QString &format) {
        return d.isValid() ? d.toString(format) : QString(7, u' ');
    };
    out.append({u"#THDX_XM"_s, text(p.xm, 4)});
    out.append({u"#DW"_s, unitName});
    out.append({u"#THDX_XB"_s, text(p.xb, 4)});
    out.append({person ? u"#THDX_CSNY"_s : u"#CSNY"_s, date(p.csrq, u"yyyy年M月"_s)});
    out.append({person ? u"#THDX_CSRQ"_s : u"#CSRQ"_s, date(p.csrq, u"yyyy年M月d日"_s)});
    out.append({u"#THDX_MZ"_s, text(p.mz, 3)});
    out.append({u"#THDX_NL"_s, text(p.nl, 3)});
    out.append({u"#THDX_ZZMM"_s, p.zzmm.trimmed()});
    out.append({u"#THDX_JG"_s, text(p.jg, 3)});
    out.append({u"#THDX_SFZH"_s, text(p.sfzm, 7)});
    out.append({u"#THDX_ZW"_s, text(p.zw, 3)});
    out.append({u"#THDX_ZJ"_s, text(p.zj, 3)});
    out.append({u"#THDX_GZDW"_s, text(p.gzdw, 3)});
    out.append({u"#THDX_RDDB"_s, text(p.rddb, 3)});
    out.append({u"#THDX_GZLL"_s, text(p.gzll, 3)});
    out.append({u"#THDX_RDSJ"_s, date(p.rdsj, u"yyyy年M月d日"_s)});
    out.append({u"#THDX_RDNY"_s, date(p.rdsj, u"yyyy年M月"_s)});
    out.append({u"#THDX_RDN"_s, date(p.rdsj, u"yyyy年"_s)});
    out.append({u"#THDX_GZSJ"_s, date(p.gzsj, u"yyyy年M月d日"_s)});
    out.append({u"#THDX_GZNY"_s, date(p.gzsj, u"yyyy年M月"_s)});
    out.append({u"#THDX_GZN"_s, date(p.gzsj, u"yyyy年"_s)});
    out.append({u"#THDX_JTZZ"_s, text(p.jtzz, 7)});
    out.append({u"#THDX_XL"_s, text(p.xl, 3)});
    out.append({u"#THDX_LXFS"_s, text(p.lxfs, 7)});
    if (second.isEmpty())
        out.append({kShieldedDw1, u"#DW1"_s});
    return out;
}

QString secondUnitName(const QString &programFolder)
{
    const IniDocument style = IniDocument::load(styleFilePath(programFolder, QString()));
    return style.value(QString::fromUtf16(StyleSection::Unit), u"dwmc1"_s).trimmed();
}

QString proposedDocumentName(const QString &templateName)
{
    QString name = QFileInfo::exists(templateName) ? QFileInfo(templateName).fileName() : templateName;
    name.removeIf([](QChar ch) { return ch == u'C' || ch == u'F' || ch == u'S' || (ch >= u'0' && ch <= u'9'); });
    return name;
}

QString proposedFileName(const QString &templateName, const QDateTime &now, const QString &extension)
{
    return QFileInfo(proposedDocumentName(templateName)).completeBaseName() + now.toString(u"yyyyMMddHHmmss"_s) +
           extension;
}

QString fillTemplate(const QString &docxTemplate, const QList<std::pair<QString, QString>> &replacements,
                     const QString &outPath)
{
    DocxDocument doc;
    if (QString error = doc.load(docxTemplate); !error.isEmpty())
        return error;
    for (const auto &[find, value] : replacements)
        doc.replaceAll(find, value);
    return doc.save(outPath);
}

} // namespace DocumentFill
