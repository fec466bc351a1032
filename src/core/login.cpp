#include "core/login.h"

#include "core/cipher.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/passwordchange.h"
#include "core/passwordhash.h"
#include "core/pubtool.h"
#include "core/schema.h"
#include "core/session.h"

#include <QDir>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace Login {

Fault authenticate(Session &share, const QString &userNo, const QString &password, QString *detail)
{
    // Every attempt starts from a new connection.
    share.dropConnection();
    const QString number = userNo.trimmed();
    const QString pass = password.trimmed();
    if (number.isEmpty())
        return Fault::EmptyUserNo;
    if (pass.isEmpty())
        return Fault::EmptyPassword;
    if (!openSharedConnection(share, detail))
        return Fault::NoConnection;

    QSqlDatabase db = share.database();
    QString storedUserNo;
    QString userName;
    QString storedPassword;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!Db::run(q, u"select YHBH, YHMC, YHMM from sysuser where SFYX=1 and YHBH=?"_s, {number}, detail))
            return Fault::Unexpected;
        if (!q.next())
            return Fault::NoSuchUser;
        storedUserNo = q.value(0).toString().trimmed();
        userName = q.value(1).toString().trimmed();
        storedPassword = q.value(2).toString().trimmed();
    }
    bool needsRehash = false;
    if (!verifyPassword(pass, storedPassword, &needsRehash))
        return Fault::WrongPassword;
    if (needsRehash) {
        // An older stored form is replaced at once; when that fails the login
        // still goes on and the next login tries again.
        changeUserPassword(db, storedUserNo, pass);
    }

    share.loginUserNo = storedUserNo;
    share.loginUserName = userName;
    share.loginPassword = pass;
    share.loginIp = localIpAddress();
    return Fault::None;
}

void complete(Session &share, bool rememberAccount, const std::function<void(bool)> &schemaCheck)
{
    const QString params = share.localParamsFile();
    const QString key = cipherKeys().programKey;
    writeIni(params, u"Login"_s, u"UserNo"_s, encryptText(share.loginUserNo, key));
    writeIni(params, u"Data"_s, u"version"_s, encryptText(share.softVersion.trimmed(), key));
    writeIni(params, u"Login"_s, u"jzzh"_s, rememberAccount ? u"1"_s : u"0"_s);

    share.schemaVersion = readIni(share.unitInfoFile(), u"UnitInfo"_s, u"ver"_s);
    if (schemaCheck)
        schemaCheck(true);
    if (share.schemaVersion != share.softVersion)
        upgradeSchema(share.database(), share.unitInfoFile(), share.softVersion);
    if (schemaCheck)
        schemaCheck(false);
    share.schemaVersion = share.softVersion;
    writeIni(share.unitInfoFile(), u"UnitInfo"_s, u"ver"_s, share.softVersion);

    writeLoginLog(share);
    makeWorkingFolders(share.programFolder());
}

bool writeLoginLog(Session &share)
{
    QSqlDatabase db = share.database();
    Transaction tx(db);
    return tx.isActive() &&
           Db::exec(db, u"insert into sysLog(YHBH,dlrq,yHMC,DLIP) values(?,?,?,?)"_s,
                    {share.loginUserNo, Db::toDbDateTime(Clock::now()), share.loginUserName, share.loginIp}) &&
           tx.commit();
}

void makeWorkingFolders(const QString &programFolder)
{
    const QDir dir(programFolder);
    for (const QString &name : {u"导出文件"_s, u"视频照片"_s, u"temp"_s})
        dir.mkpath(name);
}

} // namespace Login
