#pragma once

#include <QSqlDatabase>
#include <QString>

// Where the program keeps its files: the program folder and the local
// parameters file beside the executable.
struct ProgramPaths
{
    QString programFolder; // absolute
    QString localParamsFile;

    QString filePath(const QString &relative) const; // "sys/dwsz.ini" -> absolute
    QString unitInfoFile() const { return filePath(QStringLiteral("sys/dwsz.ini")); }
    QString dictionaryFile() const { return filePath(QStringLiteral("sys/zdxx.ini")); }
    QString databaseFile() const { return filePath(QStringLiteral("data/local.db")); }
    // Where exported and imported files lie by default, and the recordings.
    QString exportFolder() const { return filePath(exportFolderName()); }
    QString recordingFolder() const { return filePath(recordingFolderName()); }

    static QString exportFolderName() { return QStringLiteral("导出文件"); }
    static QString recordingFolderName() { return QStringLiteral("视频照片"); }
};

// What the local parameters file gave at start; filled once, never refreshed.
struct LocalSettings
{
    QString dbPassword;           // "LocalParams"/"DBPassword", deciphered
    QString rememberedUserNo;     // "Login"/"UserNo", deciphered
    bool rememberAccount = false; // "Login"/"jzzh" = "1"
    QString updateUrl;            // "UpdateURL"/"url"
};

// Shown in the login window when remember-account is on but no user number was
// ever stored.
inline QString placeholderUserNo()
{
    return QStringLiteral("admin");
}
// The database password used when the local parameters file names none.
inline QString defaultDbPassword()
{
    return QStringLiteral("vorb");
}

// Reads the local parameters file. Also sets the cipher keys in force
// (section "Security" of the file, defaults as shipped).
LocalSettings loadLocalSettings(const QString &localParamsFile);

// The local parameters file: the executable's base name + ".ini" in the program folder.
QString localParamsFilePath(const QString &programFolder, const QString &executableBaseName);

// The user of the successful login; empty before it.
struct LoggedInUser
{
    QString number; // sysuser.YHBH, trimmed
    QString name;   // sysuser.YHMC, trimmed
    // The stored form of the user's password (core/passwordhash.h): the lock
    // window and the password change check what is typed against it. The
    // plain password is not kept.
    QString passwordHash;
    QString ip; // local IPv4 address, for the login log
};

// The unit's identity and the program-wide switches ("UnitInfo" of the unit
// information file).
struct UnitInfo
{
    QString name;              // "UnitName"
    QString shortName;         // "UnitShortName"
    QString askAddress;        // "AskAddress": usual place of talks
    QString adminNo;           // "AdminNo": prefix of transcript and person numbers
    bool longDatetime = false; // "longDatetime" = "1": talk times with the time of day
    bool reAsk = true;         // "reask" (empty: on): a follow-up talk copies the opening questions
    QString talkPrefix;        // "g_thqzkg": put in front of every question and answer
    bool idCardCheck = false;  // "sfzh_jc" = "1": identity-card numbers are checked before a save
    QString schemaVersion;     // "ver": the program version that last brought the schema up to date
    QString discBurnProgram;   // "KPWZ"
};

// The editor's display settings ("docInfo" of the unit information file).
// The editor writes the file and this copy together.
struct EditorDisplay
{
    QString fontName = QStringLiteral("宋体"); // "fontName"
    // "fontsize": a Chinese size name such as "小四" as the editor stores it
    // (the default "16" stands for 16 points).
    QString fontSize = QStringLiteral("16");
    bool underline = true;  // "underline" = "1": ruled lines under the text
    bool colorSplit = true; // "colorsplit" = "1": questions and answers in different colours
};

// Reads "UnitInfo" and "docInfo" of the unit information file with their defaults.
UnitInfo readUnitInfo(const QString &unitInfoFile);
EditorDisplay readEditorDisplay(const QString &unitInfoFile);

// The one database connection of a run. When it is closed and
// connectionString is set, database() opens it again from connectionString;
// an invalid QSqlDatabase means there is none (no login yet, or the file
// cannot be opened). See core/database.h.
class SharedConnection
{
public:
    SharedConnection() = default;
    ~SharedConnection();
    SharedConnection(const SharedConnection &) = delete;
    SharedConnection &operator=(const SharedConnection &) = delete;

    QString connectionString;

    QSqlDatabase database();
    // Why database() gave no open connection, for the user: the reason of the
    // failed open (the server down, the file damaged ...), or that no
    // connection was ever made. Empty while the connection is open.
    QString unavailableReason() const;
    // The Qt SQL connection name.
    QString name() const;
    // Closes the connection; the next login attempt opens a new one.
    void drop();

private:
    QString m_openFailure;
};

// The session state of one run: created once in main and handed to the
// windows; tests create their own on a temporary folder. A plain holder:
// windows never pass each other messages through it.
class Session
{
public:
    Session(const QString &programFolder, const QString &localParamsFile);
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const ProgramPaths paths;
    const LocalSettings localSettings;
    LoggedInUser user;
    UnitInfo unit;
    EditorDisplay editorDisplay;
    SharedConnection connection;
    // The program version: the caption of the login window's version label.
    QString softVersion = QStringLiteral("标准版v2019110703BZ");

    // The shared connection's database (see SharedConnection::database).
    QSqlDatabase database() { return connection.database(); }
    // Password of a new or reset account ("Security"/"InitialPassword" of the
    // local parameters file, "907318" when not set).
    QString initialPassword() const;
    // Key text of the transcript transfer file (.BL) ("Security"/"TransferFileKey"
    // of the local parameters file, "tivbor" when not set): other installations
    // read and write the files with that key.
    QString transferFileKey() const;
};
