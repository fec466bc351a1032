#pragma once

#include <QString>

// The stored names of section "UnitInfo" of the unit information file
// (sys/dwsz.ini), written by the unit-information window and read at start
// and by the print style. One place for them: see docs/glossary.md.
namespace UnitInfoKeys {

inline const QString section = QStringLiteral("UnitInfo");

inline const QString unitName = QStringLiteral("UnitName");
inline const QString unitShortName = QStringLiteral("UnitShortName");
inline const QString askAddress = QStringLiteral("AskAddress");
inline const QString fileShort = QStringLiteral("FileShort");
inline const QString fileUnit = QStringLiteral("FileUnit");
inline const QString adminNo = QStringLiteral("AdminNo");
inline const QString longDatetime = QStringLiteral("longDatetime");
inline const QString reAsk = QStringLiteral("reask");
inline const QString talkPrefix = QStringLiteral("g_thqzkg");
inline const QString idCardCheck = QStringLiteral("sfzh_jc");
inline const QString schemaVersion = QStringLiteral("ver");
inline const QString discBurnProgram = QStringLiteral("KPWZ");
inline const QString printFlags = QStringLiteral("print_ys");

} // namespace UnitInfoKeys
