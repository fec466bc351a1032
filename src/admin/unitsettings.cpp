#include "admin/unitsettings.h"

#include "core/inifile.h"
#include "core/session.h"
#include "core/unitinfokeys.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace K = UnitInfoKeys;

UnitSettings readUnitSettings(const QString &unitInfoFile)
{
    const IniDocument ini = IniDocument::load(unitInfoFile);
    auto read = [&ini](const QString &key) { return ini.value(K::section, key); };
    UnitSettings s;
    s.unitName = read(K::unitName);
    s.unitShortName = read(K::unitShortName);
    s.askAddress = read(K::askAddress);
    s.fileShort = read(K::fileShort);
    s.fileUnit = read(K::fileUnit);
    s.adminNo = read(K::adminNo);
    s.longDatetime = read(K::longDatetime) == u"1"_s;
    s.idCardCheck = read(K::idCardCheck) == u"1"_s;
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
    ini.setValue(K::section, K::unitName, t.unitName);
    ini.setValue(K::section, K::unitShortName, t.unitShortName);
    ini.setValue(K::section, K::askAddress, t.askAddress);
    ini.setValue(K::section, K::fileShort, t.fileShort);
    ini.setValue(K::section, K::fileUnit, t.fileUnit);
    ini.setValue(K::section, K::adminNo, t.adminNo);
    ini.setValue(K::section, K::longDatetime, t.longDatetime ? u"1"_s : u"0"_s);
    ini.setValue(K::section, K::idCardCheck, t.idCardCheck ? u"1"_s : u"0"_s);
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
