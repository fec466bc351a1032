#include "authoring/transcriptkind.h"

namespace TranscriptKind {

QString word(const QString &kind)
{
    QString w = kind;
    w.remove(u' ');
    w.remove(u'\u3000');
    w.remove(QStringLiteral("笔录"));
    return w.right(2);
}

Labels labels(const QString &kind)
{
    const QString w = word(kind);
    Labels l;
    l.count = w + QStringLiteral("次数:");
    l.type = w + QStringLiteral("类型:");
    l.startTime = QStringLiteral("（") + w + QStringLiteral("开始时间）");
    l.endTime = QStringLiteral("（") + w + QStringLiteral("结束时间）");
    l.place = w + QStringLiteral("地点:");
    l.interviewer = w.left(1) + u' ' + w.right(1) + u' ' + QStringLiteral("人:");
    l.countUnit = QStringLiteral("次") + w;
    return l;
}

Types typesForKind(const QString &kind)
{
    if (kind.contains(QStringLiteral("询问")))
        return {QStringLiteral("询问"), QStringLiteral("举报人")};
    if (kind.contains(QStringLiteral("讯问")))
        return {QStringLiteral("讯问"), QStringLiteral("被告人")};
    if (kind.contains(QStringLiteral("谈话")))
        return {QStringLiteral("一般谈话"), QStringLiteral("当事人")};
    return {};
}

QString personTypeForTalkTypeChange(const QString &kind)
{
    if (kind.contains(QStringLiteral("询问")))
        return QStringLiteral("举报人");
    if (kind.contains(QStringLiteral("讯问")))
        return QStringLiteral("被告人");
    return {};
}

} // namespace TranscriptKind
