#include "core/session.h"

#include "core/unitinfokeys.h"

#include "core/cipher.h"
#include "core/database.h"
#include "core/inifile.h"
#include "core/passwordhash.h"
#include "core/serverdatabase.h"
#include "core/utilities.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

QString readEnciphered(const QString &file, const QString &section, const QString &key, const QString &def)
{
    const QString stored = readIni(file, section, key);
    if (stored.isEmpty())
        return def;
    bool ok = false;
    const QString plain = decryptText(stored, cipherKeys().programKey, &ok);
    return ok ? plain : def;
}

} // namespace

QString localParamsFilePath(const QString &programFolder, const QString &executableBaseName)
{
    return QDir(programFolder).filePath(executableBaseName + QStringLiteral(".ini"));
}

LocalSettings loadLocalSettings(const QString &localParamsFile)
{
    // A key written but left empty means the shipped one (setCipherKeys).
    CipherKeys keys;
    keys.programKey = readIni(localParamsFile, QStringLiteral("Security"), QStringLiteral("ProgramKey"));
    keys.emptyKeyDefault = readIni(localParamsFile, QStringLiteral("Security"), QStringLiteral("DefaultKey"));
    setCipherKeys(keys);

    LocalSettings info;
    info.dbPassword = readEnciphered(localParamsFile, QStringLiteral("LocalParams"), QStringLiteral("DBPassword"),
                                     defaultDbPassword());
    info.rememberedUserNo =
        readEnciphered(localParamsFile, QStringLiteral("Login"), QStringLiteral("UserNo"), placeholderUserNo());
    info.rememberAccount =
        readIni(localParamsFile, QStringLiteral("Login"), QStringLiteral("jzzh"), QStringLiteral("0")) == u"1"_s;
    info.updateUrl = readIni(localParamsFile, QStringLiteral("UpdateURL"), QStringLiteral("url"));
    return info;
}

QString ProgramPaths::filePath(const QString &relative) const
{
    return QDir(programFolder).filePath(relative);
}

UnitInfo readUnitInfo(const QString &unitInfoFile)
{
    const IniDocument ini = IniDocument::load(unitInfoFile);
    auto read = [&ini](const QString &key, const QString &def = {}) {
        const QString v = ini.value(UnitInfoKeys::section, key);
        return v.isEmpty() ? def : v;
    };
    namespace K = UnitInfoKeys;
    UnitInfo unit;
    unit.name = read(K::unitName);
    unit.shortName = read(K::unitShortName);
    unit.askAddress = read(K::askAddress);
    unit.adminNo = read(K::adminNo);
    unit.longDatetime = read(K::longDatetime) == u"1"_s;
    unit.reAsk = read(K::reAsk, u"1"_s) == u"1"_s;
    unit.talkPrefix = read(K::talkPrefix);
    unit.idCardCheck = read(K::idCardCheck, u"0"_s) == u"1"_s;
    unit.schemaVersion = read(K::schemaVersion);
    unit.discBurnProgram = read(K::discBurnProgram);
    return unit;
}

EditorDisplay readEditorDisplay(const QString &unitInfoFile)
{
    const IniDocument ini = IniDocument::load(unitInfoFile);
    auto read = [&ini](const char16_t *key, const QString &def) {
        const QString v = ini.value(u"docInfo"_s, QString::fromUtf16(key));
        return v.isEmpty() ? def : v;
    };
    EditorDisplay display;
    display.fontName = read(u"fontName", display.fontName);
    display.fontSize = read(u"fontsize", display.fontSize);
    display.underline = read(u"underline", u"1"_s) == u"1"_s;
    display.colorSplit = read(u"colorsplit", u"1"_s) == u"1"_s;
    return display;
}

SharedConnection::~SharedConnection()
{
    drop();
}

QString SharedConnection::name() const
{
    return QStringLiteral("qindral-shared-%1").arg(quintptr(this), 0, 16);
}

QSqlDatabase SharedConnection::database()
{
    const QString connection = name();
    if (QSqlDatabase::contains(connection)) {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (db.isOpen())
            return db;
    }
    m_openFailure.clear();
    if (connectionString.isEmpty()) {
        m_openFailure = u"数据库未连接"_s;
        return {};
    }
    if (!Db::openConnection(connection, settingsOfConnectionString(connectionString), &m_openFailure))
        return {};
    return QSqlDatabase::database(connection, false);
}

QString SharedConnection::unavailableReason() const
{
    const QSqlDatabase db = QSqlDatabase::database(name(), false);
    if (db.isOpen())
        return {};
    return m_openFailure.isEmpty() ? u"数据库未连接"_s : Db::failureReason(m_openFailure);
}

void SharedConnection::drop()
{
    Db::closeConnection(name());
}

Session::Session(const QString &programFolder, const QString &localParamsFile)
    : paths{QDir(programFolder).absolutePath(), localParamsFile}, localSettings(loadLocalSettings(localParamsFile)),
      unit(readUnitInfo(paths.unitInfoFile())), editorDisplay(readEditorDisplay(paths.unitInfoFile()))
{
}

QString Session::initialPassword() const
{
    return ::initialPassword(paths.localParamsFile);
}

QString Session::transferFileKey() const
{
    const QString v = readIni(paths.localParamsFile, u"Security"_s, u"TransferFileKey"_s);
    return v.isEmpty() ? u"tivbor"_s : v;
}
