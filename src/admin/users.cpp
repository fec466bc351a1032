#include "admin/users.h"

#include "core/database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

bool anyRow(const QSqlDatabase &db, const QString &sql, const QString &value, bool *any, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Db::run(q, sql, {value}, error))
        return false;
    *any = q.next();
    return true;
}

} // namespace

QString userActiveText(int sfyx)
{
    return sfyx == 1 ? u"是"_s : u"否"_s;
}

bool isAdministratorNo(const QString &userNo)
{
    return userNo.trimmed().compare(u"admin"_s, Qt::CaseInsensitive) == 0;
}

bool listUsers(const QSqlDatabase &db, QList<UserRow> *out, QString *error)
{
    QSqlQuery q(db);
    if (!Db::run(q, u"select YHBH,YHMC,BZ,SFYX from sysuser"_s, {}, error))
        return false;
    out->clear();
    while (q.next())
        out->append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
    return true;
}

bool userExists(const QSqlDatabase &db, const QString &userNo, bool *exists, QString *error)
{
    return anyRow(db, u"select YHBH from sysuser where upper(YHBH)=upper(?)"_s, userNo, exists, error);
}

bool userHasLoggedIn(const QSqlDatabase &db, const QString &userNo, bool *loggedIn, QString *error)
{
    return anyRow(db, u"select YHBH from sysLog where upper(YHBH)=upper(?)"_s, userNo, loggedIn, error);
}

bool insertUser(const QSqlDatabase &db, const UserRow &user, const QString &passwordHash, QString *error)
{
    return Db::exec(db, u"insert into sysuser(YHBH,YHMC,BZ,YHMM,SFYX) values(?,?,?,?,?)"_s,
                    {user.yhbh, user.yhmc, user.bz, passwordHash, user.sfyx}, error);
}

bool updateUser(const QSqlDatabase &db, const UserRow &user, QString *error)
{
    return Db::exec(db, u"update sysuser set YHMC=?,SFYX=? where YHBH=?"_s, {user.yhmc, user.sfyx, user.yhbh}, error);
}

bool deleteUser(const QSqlDatabase &db, const QString &userNo, QString *error)
{
    return Db::exec(db, u"delete from sysuser where YHBH=?"_s, {userNo}, error);
}

bool setUserPassword(const QSqlDatabase &db, const QString &userNo, const QString &passwordHash, QString *error)
{
    return Db::exec(db, u"update sysuser set YHMM=? where YHBH=?"_s, {passwordHash, userNo}, error);
}
