#include "admin/serverdump.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// How long a tool waits for the server to answer, and for a lock another
// workstation holds, before it gives up.
constexpr int kConnectTimeoutSeconds = 10;
constexpr int kLockTimeoutMs = 30000;
// How long a tool told to end may take before it is killed.
constexpr int kTerminateWaitMs = 3000;
// The most of a tool's own report that goes into a message.
constexpr qsizetype kReasonChars = 1500;

ToolResult failed(const QString &why)
{
    return {ToolResult::Status::Failed, why};
}

// A tool's absolute path, empty with why when it is not installed.
QString findTool(const QString &name, const QString &purpose, QString *why)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        *why = u"找不到 PostgreSQL 的客户端工具 %1，无法%2服务器数据库。请先安装软件包 postgresql-client。"_s.arg(
            name, purpose);
    return path;
}

// The connection of settings as options of pg_dump and pg_restore. The
// database name goes in as a connection string holding only that name, quoted:
// a name with "=" in it is never read as further settings.
QStringList connectionArguments(const DatabaseSettings &s)
{
    QStringList args;
    if (!s.host.isEmpty())
        args << u"--host"_s << s.host;
    args << u"--port"_s << QString::number(s.port);
    if (!s.user.isEmpty())
        args << u"--username"_s << s.user;
    QString name = s.name;
    name.replace(u"\\"_s, u"\\\\"_s).replace(u"'"_s, u"\\'"_s);
    // The tools never ask for a password on the terminal.
    args << u"--no-password"_s << u"--dbname"_s << u"dbname='"_s + name + u'\'';
    return args;
}

// The environment of a tool; the password, when the settings hold one, is in
// a passfile of a folder of its own, both readable by their owner only, that
// goes when the tool has ended.
class ToolEnvironment
{
public:
    bool prepare(const DatabaseSettings &s, QString *why)
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(u"PGCONNECT_TIMEOUT"_s, QString::number(kConnectTimeoutSeconds));
        m_env.insert(u"PGAPPNAME"_s, u"qindral"_s);
        if (s.password.isEmpty())
            return true;
        m_folder = std::make_unique<QTemporaryDir>();
        const QString path = m_folder->filePath(u"pgpass"_s);
        QFile file(path);
        if (!m_folder->isValid() || !file.open(QIODevice::WriteOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            *why = u"无法写入临时文件：%1"_s.arg(path);
            return false;
        }
        // One line for any server: this file serves this one connection only.
        QString password = s.password;
        password.replace(u"\\"_s, u"\\\\"_s).replace(u":"_s, u"\\:"_s);
        if (file.write("*:*:*:*:" + password.toUtf8() + '\n') < 0 || !file.flush()) {
            *why = u"无法写入临时文件：%1"_s.arg(path);
            return false;
        }
        m_env.remove(u"PGPASSWORD"_s);
        m_env.insert(u"PGPASSFILE"_s, path);
        return true;
    }
    void insert(const QString &name, const QString &value) { m_env.insert(name, value); }
    const QProcessEnvironment &environment() const { return m_env; }

private:
    QProcessEnvironment m_env;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Runs a tool to its end; what it wrote to its error output is the reason of
// a failure. keepGoing (when given) is asked every 50 ms: false ends it.
ToolResult runTool(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                   const ToolKeepGoing &keepGoing)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1))
        return failed(u"无法启动 %1：%2"_s.arg(program, process.errorString()));
    while (!process.waitForFinished(50) && process.state() != QProcess::NotRunning) {
        if (keepGoing && !keepGoing()) {
            // On SIGTERM the tools cancel their statement on the server before
            // they end (the server would otherwise keep it running, or waiting
            // for a lock, until it next writes to the gone client).
            process.terminate();
            if (!process.waitForFinished(kTerminateWaitMs)) {
                process.kill();
                process.waitForFinished(-1);
            }
            return {ToolResult::Status::Cancelled, {}};
        }
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {ToolResult::Status::Done, {}};
    QString reason = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (reason.size() > kReasonChars)
        reason = reason.left(kReasonChars) + u"……"_s;
    if (reason.isEmpty())
        reason =
            process.exitStatus() == QProcess::NormalExit ? u"退出代码 %1"_s.arg(process.exitCode()) : u"程序异常终止"_s;
    return failed(reason);
}

// Runs the client tool name (for purpose, "备份" or "恢复") on the database of
// settings: options, the connection's arguments, then operands; env holds
// further variables. failure is the message of a failure, %1 the database and
// %2 the reason.
ToolResult runOnDatabase(const QString &name, const QString &purpose, const DatabaseSettings &settings,
                         const QStringList &options, const QStringList &operands,
                         const QList<QPair<QString, QString>> &env, const ToolKeepGoing &keepGoing,
                         const QString &failure)
{
    QString why;
    const QString tool = findTool(name, purpose, &why);
    if (tool.isEmpty())
        return failed(why);
    ToolEnvironment environment;
    if (!environment.prepare(settings, &why))
        return failed(why);
    for (const auto &[variable, value] : env)
        environment.insert(variable, value);
    ToolResult result =
        runTool(tool, options + connectionArguments(settings) + operands, environment.environment(), keepGoing);
    if (result.status == ToolResult::Status::Failed)
        result.error = failure.arg(settings.displayName(), result.error);
    return result;
}

} // namespace

QString serverDumpFileName()
{
    return u"data/server.dump"_s;
}

ToolResult dumpServerDatabase(const DatabaseSettings &settings, const QString &file, const ToolKeepGoing &keepGoing)
{
    // The dump holds every row: readable by its owner only from its first byte.
    {
        QFile created(file);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !created.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return failed(u"无法写入文件：%1"_s.arg(file));
    }
    const ToolResult result =
        runOnDatabase(u"pg_dump"_s, u"备份"_s, settings,
                      {u"--format=custom"_s, u"--lock-wait-timeout=%1"_s.arg(kLockTimeoutMs), u"--file"_s, file}, {},
                      {}, keepGoing, u"服务器数据库备份失败（%1）：%2"_s);
    if (result.status != ToolResult::Status::Done)
        QFile::remove(file);
    return result;
}

QString serverDumpProblem(const QString &file)
{
    QString why;
    const QString tool = findTool(u"pg_restore"_s, u"恢复"_s, &why);
    if (tool.isEmpty())
        return why;
    const ToolResult result =
        runTool(tool, {u"--list"_s, file}, QProcessEnvironment::systemEnvironment(), ToolKeepGoing());
    return result.status == ToolResult::Status::Done ? QString()
                                                     : u"服务器数据库备份文件无法读取：%1"_s.arg(result.error);
}

QString restoreToolMissing()
{
    QString why;
    findTool(u"pg_restore"_s, u"恢复"_s, &why);
    return why;
}

ToolResult restoreServerDatabase(const DatabaseSettings &settings, const QString &file)
{
    // A lock another workstation holds ends the restore (rolled back) rather
    // than holding it up without end.
    return runOnDatabase(u"pg_restore"_s, u"恢复"_s, settings,
                         {u"--clean"_s, u"--if-exists"_s, u"--single-transaction"_s, u"--exit-on-error"_s,
                          u"--no-owner"_s, u"--no-privileges"_s},
                         {file}, {{u"PGOPTIONS"_s, u"-c lock_timeout=%1"_s.arg(kLockTimeoutMs)}}, ToolKeepGoing(),
                         u"服务器数据库恢复失败，数据库未作改动（%1）：%2"_s);
}
