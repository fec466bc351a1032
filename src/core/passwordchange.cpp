#include "core/passwordchange.h"

#include "core/database.h"
#include "core/passwordhash.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

bool changeUserPassword(const QSqlDatabase &db, const QString &userNo, const QString &newPassword, QString *error)
{
    const QString hash = hashPassword(newPassword);
    if (hash.isEmpty()) {
        if (error)
            *error = u"cannot make the password hash"_s;
        return false;
    }
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    QSqlQuery q(db);
    if (!Db::run(q, u"update sysuser set YHMM=? where YHBH=?"_s, {hash, userNo}, error))
        return false;
    if (q.numRowsAffected() != 1) {
        if (error)
            *error = u"no account "_s + userNo;
        return false;
    }
    q.finish();
    return tx.commit(error);
}
