#include "core/session.h"

#include "core/cipher.h"
#include "core/database.h"
#include "core/impconnstr.h"
#include "core/inifile.h"
#include "core/passwordhash.h"
#include "core/pubtool.h"

#include <QDir>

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

LocalSettings loadLocalSettings(const QString &localParamsFile, const QString &unitInfoFile)
{
    CipherKeys keys;
    keys.programKey = readIni(localParamsFile, QStringLiteral("Security"), QStringLiteral("ProgramKey"), keys.programKey);
    keys.emptyKeyDefault =
        readIni(localParamsFile, QStringLiteral("Security"), QStringLiteral("DefaultKey"), keys.emptyKeyDefault);
    setCipherKeys(keys);

    LocalSettings info;
    info.localParamsFile = localParamsFile;
    const QString unit = QStringLiteral("UnitInfo");
    info.unitName = readIni(unitInfoFile, unit, QStringLiteral("UnitName"));
    info.unitShortName = readIni(unitInfoFile, unit, QStringLiteral("UnitShortName"));
    info.askAddress = readIni(unitInfoFile, unit, QStringLiteral("AskAddress"));
    info.fileShort = readIni(unitInfoFile, unit, QStringLiteral("FileShort"));
    info.fileUnit = readIni(unitInfoFile, unit, QStringLiteral("FileUnit"));
    info.adminNo = readIni(unitInfoFile, unit, QStringLiteral("AdminNo"));
    info.dbPassword = readEnciphered(localParamsFile, QStringLiteral("LocalParams"), QStringLiteral("DBPassword"),
                                     defaultDbPassword());
    info.rememberedUserNo =
        readEnciphered(localParamsFile, QStringLiteral("Login"), QStringLiteral("UserNo"), placeholderUserNo());
    info.rememberAccount = readIni(localParamsFile, QStringLiteral("Login"), QStringLiteral("jzzh"), QStringLiteral("0"));
    info.updateUrl = readIni(localParamsFile, QStringLiteral("UpdateURL"), QStringLiteral("url"));
    return info;
}

Session::Session(const QString &programFolder, const QString &localParamsFile, QObject *parent)
    : QObject(parent), m_programFolder(QDir(programFolder).absolutePath()), m_localParamsFile(localParamsFile)
{
    systemInfo = loadLocalSettings(m_localParamsFile, unitInfoFile());
    readUnitInfo();
}

Session::~Session()
{
    dropConnection();
}

QString Session::connectionName() const
{
    return QStringLiteral("qindral-shared-%1").arg(quintptr(this), 0, 16);
}

QSqlDatabase Session::database()
{
    const QString name = connectionName();
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return db;
    }
    if (connectionString.isEmpty() || !Db::openConnection(name, databasePathOf(connectionString), nullptr))
        return {};
    return QSqlDatabase::database(name, false);
}

void Session::dropConnection()
{
    Db::closeConnection(connectionName());
}

QString Session::initialPassword() const
{
    return ::initialPassword(m_localParamsFile);
}

QString Session::filePath(const QString &relative) const
{
    return QDir(m_programFolder).filePath(relative);
}

void Session::readUnitInfo()
{
    loginUserNo.clear();
    loginUserName.clear();
    loginPassword.clear();
    loginIp.clear();
    connectionString.clear();

    const IniDocument ini = IniDocument::load(unitInfoFile());
    const QString doc = QStringLiteral("docInfo");
    const QString unit = QStringLiteral("UnitInfo");
    auto read = [&ini](const QString &section, const char16_t *key, const QString &def = {}) {
        const QString v = ini.value(section, QString::fromUtf16(key));
        return v.isEmpty() ? def : v;
    };
    editorFontName = read(doc, u"fontName", QStringLiteral("宋体"));
    editorFontSize = read(doc, u"fontsize", QStringLiteral("16"));
    editorUnderline = read(doc, u"underline", QStringLiteral("1"));
    editorColorSplit = read(doc, u"colorsplit", QStringLiteral("1"));

    unitName = read(unit, u"UnitName");
    unitShortName = read(unit, u"UnitShortName");
    askAddress = read(unit, u"AskAddress");
    adminNo = read(unit, u"AdminNo");
    longDatetime = read(unit, u"longDatetime");
    reAsk = read(unit, u"reask", QStringLiteral("1"));
    talkPrefix = read(unit, u"g_thqzkg");
    idCardCheck = read(unit, u"sfzh_jc", QStringLiteral("0"));
    schemaVersion = read(unit, u"ver");
    discBurnProgram = read(unit, u"KPWZ");
}
