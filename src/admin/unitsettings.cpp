#include "admin/unitsettings.h"

#include "core/inifile.h"
#include "core/session.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
const QString kSection = u"UnitInfo"_s;
} // namespace

UnitSettings readUnitSettings(const QString &unitInfoFile)
{
    const IniDocument ini = IniDocument::load(unitInfoFile);
    auto read = [&ini](const QString &key) { return ini.value(kSection, key); };
    UnitSettings s;
    s.unitName = read(u"UnitName"_s);
    s.unitShortName = read(u"UnitShortName"_s);
    s.askAddress = read(u"AskAddress"_s);
    s.fileShort = read(u"FileShort"_s);
    s.fileUnit = read(u"FileUnit"_s);
    s.adminNo = read(u"AdminNo"_s);
    s.longDatetime = read(u"longDatetime"_s) == u"1"_s;
    s.idCardCheck = read(u"sfzh_jc"_s) == u"1"_s;
    return s;
}

bool isAdminDivisionCode(const QString &code)
{
    if (code.size() != 6)
        return false;
    for (const QChar c : code)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString adminNoFormatMessage()
{
    return u"本地行政区划代码必须是6位数字，请重新输入!"_s;
}

UnitSettings trimmedUnitSettings(const UnitSettings &settings)
{
    UnitSettings t = settings;
    t.unitName = t.unitName.trimmed();
    t.unitShortName = t.unitShortName.trimmed();
    t.askAddress = t.askAddress.trimmed();
    t.fileShort = t.fileShort.trimmed();
    t.fileUnit = t.fileUnit.trimmed();
    t.adminNo = t.adminNo.trimmed();
    return t;
}

UnitSettingsFault checkUnitSettings(const UnitSettings &settings)
{
    const UnitSettings t = trimmedUnitSettings(settings);
    if (t.unitName.isEmpty())
        return {UnitSettingsField::UnitName, true, u"办案单位全称"_s};
    if (t.askAddress.isEmpty())
        return {UnitSettingsField::AskAddress, true, u"常用谈话地点"_s};
    if (t.adminNo.isEmpty())
        return {UnitSettingsField::AdminNo, true, u"本地行政区划"_s};
    if (!isAdminDivisionCode(t.adminNo))
        return {UnitSettingsField::AdminNo, false, u"本地行政区划"_s};
    return {};
}

bool saveUnitSettings(const ProgramPaths &paths, const UnitSettings &settings, QString *error)
{
    const UnitSettings t = trimmedUnitSettings(settings);
    const QString unitFile = paths.unitInfoFile();
    IniDocument ini = IniDocument::load(unitFile);
    ini.setValue(kSection, u"UnitName"_s, t.unitName);
    ini.setValue(kSection, u"UnitShortName"_s, t.unitShortName);
    ini.setValue(kSection, u"AskAddress"_s, t.askAddress);
    ini.setValue(kSection, u"FileShort"_s, t.fileShort);
    ini.setValue(kSection, u"FileUnit"_s, t.fileUnit);
    ini.setValue(kSection, u"AdminNo"_s, t.adminNo);
    ini.setValue(kSection, u"longDatetime"_s, t.longDatetime ? u"1"_s : u"0"_s);
    ini.setValue(kSection, u"sfzh_jc"_s, t.idCardCheck ? u"1"_s : u"0"_s);
    if (!ini.save(unitFile, error))
        return false;

    // The print style's first unit line carries the same name; the factory
    // copy is updated only where it exists (a file holding this one key would
    // be no factory style).
    const QString style = paths.filePath(u"sys/dysz.ini"_s);
    const QString factoryStyle = paths.filePath(u"sys/dysz_mr.ini"_s);
    for (const QString &file : {style, factoryStyle}) {
        if (file == factoryStyle && !QFileInfo::exists(file))
            continue;
        IniDocument doc = IniDocument::load(file);
        doc.setValue(u"单位名称设置"_s, u"dwmc"_s, t.unitName);
        if (!doc.save(file, error))
            return false;
    }
    return true;
}
