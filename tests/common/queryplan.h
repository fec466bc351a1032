#pragma once

#include "core/database.h"
#include "core/sqldialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The engine's plan of a statement with its bound values, one line per step:
// SQLite's "explain query plan" details, PostgreSQL's "explain" lines (the
// server prepares no "explain", so the test's own values are written into the
// text as quoted literals). Empty when the engine refuses the statement.
inline QStringList queryPlan(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QString text = sql;
    QVariantList bound = values;
    const bool server = Db::engineOf(db) == DatabaseEngine::PostgreSQL;
    if (server) {
        text.clear();
        qsizetype next = 0;
        for (const QChar ch : sql)
            text += ch == u'?' ? u'\'' + values.at(next++).toString().replace(u'\'', QStringLiteral("''")) + u'\''
                               : QString(ch);
        bound.clear();
    }
    QSqlQuery q(db);
    QStringList lines;
    if (!Db::run(q, (server ? QStringLiteral("explain ") : QStringLiteral("explain query plan ")) + text, bound))
        return lines;
    while (q.next())
        lines << q.value(server ? 0 : 3).toString();
    return lines;
}
