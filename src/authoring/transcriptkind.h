#pragma once

#include <QString>

// What the transcript kind ("谈话笔录", "询问笔录", "讯问笔录", ...) changes in the
// header of the editor.
namespace TranscriptKind {

// The kind without blanks and without "笔录", its last two characters: "谈话".
QString word(const QString &kind);

struct Labels
{
    QString count;       // "谈话次数:"
    QString type;        // "谈话类型:"
    QString startTime;   // "（谈话开始时间）"
    QString endTime;     // "（谈话结束时间）"
    QString place;       // "谈话地点:"
    QString interviewer; // "谈 话 人:"
    QString countUnit;   // "次谈话"
};
Labels labels(const QString &kind);

// The talk type and person type that go with a kind chosen by the user; empty
// texts when the kind names none.
struct Types
{
    QString talkType;
    QString personType;
};
Types typesForKind(const QString &kind);
// The person type set when the talk type changes; empty to keep the current one.
QString personTypeForTalkTypeChange(const QString &kind);

} // namespace TranscriptKind
