#pragma once

#include "core/passwordhash.h"
#include "core/sqlhelpers.h"

#include <QSqlDatabase>
#include <QString>

// Adds the users zhang (张三, password "zhang-pw") and li (李四, "li-pw"),
// both active, with their passwords stored as the login checks them.
inline bool addZhangAndLi(const QSqlDatabase &db)
{
    return Db::exec(db, QStringLiteral("insert into sysuser(YHBH,YHMC,YHMM,SFYX) values(?,?,?,1),(?,?,?,1)"),
                    {QStringLiteral("zhang"), QStringLiteral("张三"), hashPassword(QStringLiteral("zhang-pw")),
                     QStringLiteral("li"), QStringLiteral("李四"), hashPassword(QStringLiteral("li-pw"))});
}
