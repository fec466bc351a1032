#pragma once


#include <QObject>
#include <QSqlDatabase>
#include <QString>

// What the local parameters file gave at start; filled once, never refreshed.
struct LocalSettings
{
    QString localParamsFile;
    QString unitName;
    QString unitShortName;
    QString askAddress;
    QString fileShort;
    QString fileUnit;
    QString adminNo;
    QString dbPassword;
    QString rememberedUserNo;
    QString rememberAccount;
    QString updateUrl;
};

// Shown in the login window when remember-account is on but no user number was
// ever stored.
inline QString placeholderUserNo() { return QStringLiteral("admin"); }
// The database password used when the local parameters file names none.
inline QString defaultDbPassword() { return QStringLiteral("vorb"); }

// Reads the local parameters file and the unit identity keys of the unit
// information file. Also sets the cipher keys in force (section "Security" of
// the local parameters file, defaults as shipped).
LocalSettings loadLocalSettings(const QString &localParamsFile, const QString &unitInfoFile);

// The local parameters file: the executable's base name + ".ini" in the program folder.
QString localParamsFilePath(const QString &programFolder, const QString &executableBaseName);

// The shared data module: the session state of one run. Created once in main
// and handed to the windows; tests create their own on a temporary folder.
class Session : public QObject
{
    Q_OBJECT
public:
    Session(const QString &programFolder, const QString &localParamsFile, QObject *parent = nullptr);
    ~Session() override;

    // Paths
    QString programFolder() const { return m_programFolder; }
    QString filePath(const QString &relative) const; // "sys/dwsz.ini" -> absolute
    QString unitInfoFile() const { return filePath(QStringLiteral("sys/dwsz.ini")); }
    QString dictionaryFile() const { return filePath(QStringLiteral("sys/zdxx.ini")); }
    QString databaseFile() const { return filePath(QStringLiteral("data/local.db")); }
    QString localParamsFile() const { return m_localParamsFile; }

    LocalSettings systemInfo;

    // Connection
    QString connectionString;
    // The shared connection (sharedConnection). When it is closed and
    // connectionString is set, it is opened again from connectionString; an
    // invalid QSqlDatabase means there is none (no login yet, or the file
    // cannot be opened). See core/database.h.
    QSqlDatabase database();
    // The Qt SQL connection name of the shared connection.
    QString connectionName() const;
    // Closes the shared connection; the next login attempt opens a new one.
    void dropConnection();
    // Password of a new or reset account ("Security"/"InitialPassword" of the
    // local parameters file, "907318" when not set).
    QString initialPassword() const;

    // Logged-in user
    QString loginUserNo;
    QString loginUserName;
    QString loginPassword;
    QString loginIp;
    QString softVersion = QStringLiteral("标准版v2019110703BZ");
    QString schemaVersion;

    // Unit information
    QString unitName;
    QString unitShortName;
    QString askAddress;
    QString adminNo;
    QString longDatetime;
    QString reAsk;
    QString talkPrefix;
    QString idCardCheck;
    QString discBurnProgram;

    // Editor display settings
    QString editorFontName;
    QString editorFontSize;
    QString editorUnderline;
    QString editorColorSplit;

    // Shared selection values
    QString selectedTranscriptId;
    QString editorMode;
    QString selectedTranscriptNo;

    // Re-reads the unit information file into the session (creation steps 2-4).
    void readUnitInfo();

private:
    QString m_programFolder;
    QString m_localParamsFile;
};
