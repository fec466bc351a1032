#pragma once

#include "core/database.h"
#include "core/sqldialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>

// Fills thxx with `count` transcripts for a benchmark: one every half hour from
// 2020-01-01 on, three kinds in turn, both sexes, `body` as text and the user
// number that userOf gives for each row, then the engine's statistics.
// Ends the process when it fails.
inline void insertSampleTranscripts(QSqlDatabase db, int count, const QString &body,
                                    const std::function<QString(int)> &userOf)
{
    Transaction tx(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into thxx (AJBH, ajmc, thlb, thdx_xm, thdx_xb, thdx_sfzm, thcs, thkssj, thjssj, "
                             "thnr, sfjm, cuserno) values (?,?,?,?,?,?,'1',?,?,?,0,?)"));
    const QStringList kinds = {QStringLiteral("谈话笔录"), QStringLiteral("询问笔录"), QStringLiteral("讯问笔录")};
    for (int i = 0; i < count; ++i) {
        const QDateTime start = QDateTime(QDate(2020, 1, 1), QTime(9, 0)).addSecs(static_cast<qint64>(i) * 1800);
        q.addBindValue(QString(QStringLiteral("110101") + start.toString(QStringLiteral("yyyyMMdd")) +
                               QString::number(i % 48 + 1).rightJustified(3, u'0')));
        q.addBindValue(QStringLiteral("关于与张三%1核实情况的笔录").arg(i));
        q.addBindValue(kinds[i % 3]);
        q.addBindValue(QStringLiteral("张三%1").arg(i % 977));
        q.addBindValue(i % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        q.addBindValue(QStringLiteral("1101051949123%1").arg(i % 977, 5, 10, QChar(u'0')));
        q.addBindValue(Db::toDbDateTime(start));
        q.addBindValue(Db::toDbDateTime(start.addSecs(3600)));
        q.addBindValue(body);
        q.addBindValue(userOf(i));
        if (!q.exec())
            qFatal("insert failed");
    }
    for (const QString &sql : Db::durableCommitStatements(Db::engineOf(db)))
        if (!Db::exec(db, sql))
            qFatal("%s failed", qPrintable(sql));
    if (!tx.commit())
        qFatal("commit failed");
    // As an administrator does after a bulk load (autovacuum would, later).
    for (const QString &sql : Db::statisticsStatements(Db::engineOf(db)))
        if (!Db::exec(db, sql))
            qFatal("%s failed", qPrintable(sql));
}

// A question-and-answer body of about the given size in bytes as stored in GBK
// (two bytes per character), its lines ended by lineEnd.
inline QString sampleBody(int bytes, const QString &lineEnd = QStringLiteral("\n"))
{
    const QString pair = QStringLiteral("问：请你谈一谈你的工作经历和家庭情况，以及与本案有关的事实。") + lineEnd +
                         QStringLiteral("答：我于2001年参加工作，先后在某某局、某某办公室工作，2010年起任科长。") +
                         lineEnd;
    QString text;
    while (text.size() * 2 < bytes)
        text += pair;
    return text;
}

// The number of transcripts a benchmark's database holds: 100,000, or the
// count QINDRAL_BENCH_ROWS names (e.g. 1000000).
inline int sampleRowCount()
{
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("QINDRAL_BENCH_ROWS", &ok);
    return ok && rows > 0 ? rows : 100000;
}
