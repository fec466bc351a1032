#pragma once

#include "core/transcript.h"

#include <QDateTime>
#include <QString>

// A talk of forty questions and answers, long enough for three pages in the
// shipped style; it has no stored row or number.
inline Transcript longTalk()
{
    Transcript v;
    v.category = QStringLiteral("谈话笔录");
    v.count = QStringLiteral("1");
    v.start = QDateTime(QDate(2026, 12, 10), QTime(9, 0));
    v.end = QDateTime(QDate(2026, 12, 10), QTime(11, 30));
    v.subject.name = QStringLiteral("张三");
    for (int i = 1; i <= 40; ++i)
        v.paragraphs << QStringLiteral("问：第%1个问题，请你如实说明有关情况。").arg(i)
                     << QStringLiteral("答：我如实说明，这是第%1个回答，情况属实，没有隐瞒。").arg(i);
    return v;
}
