#include "exchangecommands.h"
#include "output.h"
#include "passwordinput.h"

#include "authoring/transcriptstore.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/login.h"
#include "core/serverdatabase.h"
#include "core/session.h"
#include "core/startuprepair.h"
#include "core/utilities.h"
#include "office/transcriptwordexport.h"
#include "records/recordexchange.h"
#include "records/transferfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using CliOutput::err;
using CliOutput::out;

// Why a login with the password given was refused, as the login window says it.
QString loginRefusal(Login::Fault fault, const QString &userNo, const QString &detail)
{
    const auto withDetail = [&](const QString &text) { return detail.isEmpty() ? text : text + u"\n"_s + detail; };
    switch (fault) {
    case Login::Fault::None:
        break;
    case Login::Fault::EmptyUserNo:
        return u"--user is required"_s;
    case Login::Fault::EmptyPassword:
        return u"没有输入用户 %1 的密码：密码从标准输入读取一行"_s.arg(userNo);
    case Login::Fault::NoConnection:
        return withDetail(u"连接数据库服务器:出错，确认服务器上是否正确安装了数据库！"_s);
    case Login::Fault::NoSuchUser:
        return u"编号为%1的用户不存在或已停用！"_s.arg(userNo);
    case Login::Fault::WrongPassword:
        return u"用户 %1 的密码不正确！"_s.arg(userNo);
    case Login::Fault::Unexpected:
        return withDetail(u"意外错误,请确定数据库用户表存在!"_s);
    }
    return {};
}

} // namespace

std::unique_ptr<Session> openSession(const ExchangeArgs &a, bool userRequired)
{
    if (!QFileInfo(a.home).isDir()) {
        err(programFolderMissingMessage(a.home));
        return {};
    }
    if (a.user.trimmed().isEmpty() && userRequired) {
        err(u"--user is required"_s);
        return {};
    }
    // The password is asked before anything is done, as a login comes first.
    const QString password = a.user.trimmed().isEmpty() ? QString() : PasswordInput::readLine();
    auto session = std::make_unique<Session>(a.home, localParamsFilePath(a.home, u"qindral"_s));
    // An interrupted restore or backup is dealt with as at the program's start.
    const StartupRepair repaired = repairProgramFolderAtStart(a.home, session->paths.localParamsFile);
    for (const QString &m : repaired.messages)
        err(m);
    if (!repaired.ok)
        return {};
    // The SQLite file must be there; a server database is made ready by the open below.
    if (!sessionDatabaseSettings(*session).isServer() && !QFileInfo::exists(session->paths.databaseFile())) {
        err(u"数据库文件不存在：%1"_s.arg(session->paths.databaseFile()));
        return {};
    }
    QString error;
    if (!startSessionDatabase(*session, &error)) {
        err(error);
        return {};
    }
    if (a.user.trimmed().isEmpty())
        return session;
    // The user is checked as the login window checks it: password and active state.
    QString detail;
    const Login::Fault fault = Login::authenticate(*session, a.user, password, &detail);
    if (fault != Login::Fault::None) {
        err(loginRefusal(fault, a.user.trimmed(), detail));
        return {};
    }
    Login::writeLoginLog(*session);
    return session;
}

QString programFolderMissingMessage(const QString &home)
{
    return u"the program folder %1 does not exist: name one with --home DIR or QINDRAL_HOME"_s.arg(home);
}

// The Word document of a transcript, filled from the template of its kind and
// print style; answers the error text, empty on success.
QString writeWordDocument(const Session &session, const Transcript &t, const QString &out)
{
    if (t.enciphered)
        return u"笔录已加密，请先解密后再导出！"_s;
    TranscriptWordExport::Settings s;
    s.programFolder = session.paths.programFolder;
    s.unit = session.unit;
    s.today = Clock::now().date();
    loadPrintStyle(s.programFolder, t.category.trimmed(), s.style, false);
    return TranscriptWordExport::exportTranscript(t, s, out);
}

int exportTranscript(const ExchangeArgs &a)
{
    const bool docx = a.format.trimmed().compare(u"docx"_s, Qt::CaseInsensitive) == 0;
    const std::optional<RecordExchange::Format> format = RecordExchange::formatFromName(a.format);
    if (a.files.size() != 1 || a.id.isEmpty() == a.number.isEmpty() || (!format && !docx)) {
        err(u"usage: qindral-cli export [--home DIR] --user U (--id N | --number AJBH) --format xml|json|bl|docx OUT\n"
            "(the password of U: one line of standard input)"_s);
        return 2;
    }
    const std::unique_ptr<Session> session = openSession(a);
    if (!session)
        return 1;
    QSqlDatabase db = session->database();
    QString id = a.id.trimmed();
    if (id.isEmpty()) {
        QSqlQuery q(db);
        QString error;
        if (!Db::run(q, u"select id from thxx where AJBH=? and cuserno=?"_s, {a.number.trimmed(), session->user.number},
                     &error)) {
            err(error);
            return 1;
        }
        if (q.next())
            id = q.value(0).toString();
    }
    QString error;
    // Record files carry the values as the columns hold them; the Word document takes them trimmed.
    const auto texts = docx ? TranscriptStore::TextValues::Trimmed : TranscriptStore::TextValues::AsStored;
    const std::optional<Transcript> t = id.isEmpty() ? std::nullopt : TranscriptStore::load(db, id, &error, texts);
    if (!t || t->ownerNo.trimmed().compare(session->user.number, Qt::CaseInsensitive) != 0) {
        err(error.isEmpty() ? u"没有找到该用户的这份笔录"_s : error);
        return 1;
    }
    if (docx) {
        if (const QString problem = writeWordDocument(*session, *t, a.files[0]); !problem.isEmpty()) {
            err(problem);
            return 1;
        }
        out(u"%1: %2"_s.arg(a.files[0], t->number));
        return 0;
    }
    const std::optional<QByteArray> bytes =
        RecordExchange::exportBytes(*t, *format, TransferFile::keyBytes(session->transferFileKey()), &error);
    if (!bytes) {
        err(error);
        return 1;
    }
    QFile f(a.files[0]);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(*bytes) != bytes->size() || !f.flush()) {
        err(u"无法写入 %1：%2"_s.arg(a.files[0], f.errorString()));
        f.close();
        f.remove();
        return 1;
    }
    out(u"%1: %2"_s.arg(a.files[0], t->number));
    return 0;
}

int importTranscripts(const ExchangeArgs &a)
{
    if (a.files.isEmpty()) {
        err(u"usage: qindral-cli import [--home DIR] --user U FILE.BL...\n"
            "(the password of U: one line of standard input)"_s);
        return 2;
    }
    const std::unique_ptr<Session> session = openSession(a);
    if (!session)
        return 1;
    RecordExchange::ImportRequest request;
    request.schemaFile = session->paths.filePath(u"sys/record.xsd"_s);
    request.key = TransferFile::keyBytes(session->transferFileKey());
    request.loginUserNo = session->user.number;
    int failed = 0;
    for (const QString &path : a.files) {
        QFile f(path);
        if (QFileInfo::exists(path) && isFileInUse(path)) {
            out(u"%1: 失败：文件正被其他程序使用"_s.arg(path));
            ++failed;
            continue;
        }
        if (const QString problem = RecordExchange::transferFileSizeProblem(QFileInfo(path).size());
            !problem.isEmpty()) {
            out(u"%1: 失败：%2"_s.arg(path, problem));
            ++failed;
            continue;
        }
        if (!f.open(QIODevice::ReadOnly)) {
            out(u"%1: 失败：%2"_s.arg(path, f.errorString()));
            ++failed;
            continue;
        }
        const QByteArray bytes = f.readAll();
        request.today = Clock::now().date();
        const RecordExchange::ImportOutcome r = RecordExchange::importTransferFile(session->database(), bytes, request);
        if (r.ok) {
            out(u"%1: 导入成功 %2"_s.arg(path, r.transcriptNo));
        } else {
            out(u"%1: 失败：%2"_s.arg(path, r.error));
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
