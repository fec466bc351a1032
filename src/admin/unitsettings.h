#pragma once

#include <QString>

struct ProgramPaths;

// The unit's particulars as the unit information window edits them ("UnitInfo"
// of sys/dwsz.ini).
struct UnitSettings
{
    QString unitName;          // "UnitName", required
    QString unitShortName;     // "UnitShortName"
    QString askAddress;        // "AskAddress", required
    QString fileShort;         // "FileShort"
    QString fileUnit;          // "FileUnit"
    QString adminNo;           // "AdminNo", required, six digits
    bool longDatetime = false; // "longDatetime" = "1"
    bool idCardCheck = false;  // "sfzh_jc" = "1"
};

// Reads the values as stored (missing keys read empty / off).
UnitSettings readUnitSettings(const QString &unitInfoFile);

// The first fault of the values (after trimming), checked in the order of the
// window: the required fields, then the form of the division code.
enum class UnitSettingsField { None, UnitName, AskAddress, AdminNo };
struct UnitSettingsFault
{
    UnitSettingsField field = UnitSettingsField::None;
    bool missing = false; // true: the field is empty; false: its form is wrong
    QString caption;      // of the field, without the colon
};
UnitSettingsFault checkUnitSettings(const UnitSettings &settings);
// A six-digit administrative division code.
bool isAdminDivisionCode(const QString &code);
// The message for a division code that is not six digits.
QString adminNoFormatMessage();

// The values trimmed, as they are written.
UnitSettings trimmedUnitSettings(const UnitSettings &settings);

// Writes the trimmed values to the unit information file in one atomic write,
// then the unit name to "dwmc" of "单位名称设置" in the print style
// (sys/dysz.ini) and in its factory copy (sys/dysz_mr.ini) where that exists.
// Stops at the first file that cannot be written (error names it).
bool saveUnitSettings(const ProgramPaths &paths, const UnitSettings &settings, QString *error = nullptr);
