#include "core/login.h"

#include "core/cipher.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/passwordchange.h"
#include "core/passwordhash.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/unitinfokeys.h"
#include "core/utilities.h"

#include <QDir>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Login {

namespace {

// Failed attempts that go without a wait.
constexpr int kFreeAttempts = 5;
constexpr int kLongestDelayMs = 30000;

Sleeper &sleeper()
{
    static Sleeper s;
    return s;
}

void waitBeforeAttempt(int ms)
{
    if (ms <= 0)
        return;
    if (sleeper())
        sleeper()(ms);
    else
        QThread::msleep(ulong(ms));
}

} // namespace

void setSleeper(Sleeper s)
{
    sleeper() = std::move(s);
}

int attemptDelayMs(int failures)
{
    if (failures < kFreeAttempts)
        return 0;
    const int doublings = failures - kFreeAttempts;
    return doublings >= 5 ? kLongestDelayMs : std::min(kLongestDelayMs, 1000 << doublings);
}

int failuresSinceLastLogin(const QSqlDatabase &db, const QString &userNo)
{
    // Times are stored as "yyyy-MM-dd HH:mm:ss" text, which sorts as time does.
    return Db::scalar(db,
                      u"select count(*) from sysLoginFail where upper(YHBH)=upper(?) and dlrq > "
                      "coalesce((select max(dlrq) from sysLog where upper(YHBH)=upper(?)), '')"_s,
                      {userNo, userNo})
        .toInt();
}

bool recordFailure(const QSqlDatabase &db, const QString &userNo, const QString &address)
{
    Transaction tx(db);
    return tx.isActive() && Db::exec(db, Db::schemaStatement(Db::engineOf(db), Schema::loginFailureTableIfMissing())) &&
           Db::exec(db, u"insert into sysLoginFail(YHBH,dlrq,DLIP) values(?,?,?)"_s,
                    {userNo, Db::toDbDateTime(Clock::now()), address}) &&
           tx.commit();
}

bool checkUnlockPassword(Session &session, const QString &password)
{
    QSqlDatabase db = session.database();
    const bool canRecord = db.isValid() && db.isOpen();
    if (canRecord)
        waitBeforeAttempt(attemptDelayMs(failuresSinceLastLogin(db, session.user.number)));
    if (verifyPassword(password.trimmed(), session.user.passwordHash))
        return true;
    if (canRecord)
        recordFailure(db, session.user.number, localIpAddress());
    return false;
}

Fault authenticate(Session &session, const QString &userNo, const QString &password, QString *detail)
{
    // Every attempt starts from a new connection.
    session.connection.drop();
    const QString number = userNo.trimmed();
    const QString pass = password.trimmed();
    if (number.isEmpty())
        return Fault::EmptyUserNo;
    if (pass.isEmpty())
        return Fault::EmptyPassword;
    if (!openSharedConnection(session, detail))
        return Fault::NoConnection;

    QSqlDatabase db = session.database();
    waitBeforeAttempt(attemptDelayMs(failuresSinceLastLogin(db, number)));
    QString storedUserNo;
    QString userName;
    QString storedPassword;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!Db::run(q, u"select YHBH, YHMC, YHMM from sysuser where SFYX=1 and upper(YHBH)=upper(?)"_s, {number},
                     detail))
            return Fault::Unexpected;
        if (!q.next()) {
            q.finish();
            recordFailure(db, number, localIpAddress());
            return Fault::NoSuchUser;
        }
        storedUserNo = q.value(0).toString().trimmed();
        userName = q.value(1).toString().trimmed();
        storedPassword = q.value(2).toString().trimmed();
    }
    bool needsRehash = false;
    if (!verifyPassword(pass, storedPassword, &needsRehash)) {
        recordFailure(db, number, localIpAddress());
        return Fault::WrongPassword;
    }
    if (needsRehash) {
        // An older stored form is replaced at once; when that fails the login
        // still goes on and the next login tries again.
        changeUserPassword(db, storedUserNo, pass);
        storedPassword = hashPassword(pass);
    }

    session.user.number = storedUserNo;
    session.user.name = userName;
    session.user.passwordHash = storedPassword;
    session.user.ip = localIpAddress();
    return Fault::None;
}

void complete(Session &session, bool rememberAccount, const std::function<void(bool)> &schemaCheck)
{
    const QString params = session.paths.localParamsFile;
    const QString key = cipherKeys().programKey;
    writeIni(params, u"Login"_s, u"UserNo"_s, encryptText(session.user.number, key));
    writeIni(params, u"Data"_s, u"version"_s, encryptText(session.softVersion.trimmed(), key));
    writeIni(params, u"Login"_s, u"jzzh"_s, rememberAccount ? u"1"_s : u"0"_s);

    session.unit.schemaVersion =
        readIni(session.paths.unitInfoFile(), UnitInfoKeys::section, UnitInfoKeys::schemaVersion);
    if (schemaCheck)
        schemaCheck(true);
    bringSchemaUpToDate(session);
    if (schemaCheck)
        schemaCheck(false);
    writeIni(session.paths.unitInfoFile(), UnitInfoKeys::section, UnitInfoKeys::schemaVersion, session.softVersion);

    writeLoginLog(session);
    makeWorkingFolders(session.paths.programFolder);
}

bool writeLoginLog(Session &session)
{
    QSqlDatabase db = session.database();
    Transaction tx(db);
    return tx.isActive() &&
           Db::exec(db, u"insert into sysLog(YHBH,dlrq,yHMC,DLIP) values(?,?,?,?)"_s,
                    {session.user.number, Db::toDbDateTime(Clock::now()), session.user.name, session.user.ip}) &&
           tx.commit();
}

void makeWorkingFolders(const QString &programFolder)
{
    const QDir dir(programFolder);
    for (const QString &name : {ProgramPaths::exportFolderName(), ProgramPaths::recordingFolderName()})
        dir.mkpath(name);
    // Working copies of transcripts pass through temp: readable by the owner only.
    if (!dir.exists(u"temp"_s) && dir.mkpath(u"."_s))
        dir.mkdir(u"temp"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace Login
