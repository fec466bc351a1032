#include "authoring/qaalternation.h"

#include "authoring/transcriptbody.h"

namespace QaAlternation {

namespace {
QString g_state;
}

QString state()
{
    return g_state;
}

Prefix advance(std::optional<Prefix> nearestAbove)
{
    Prefix next = Prefix::Question;
    if (nearestAbove)
        next = *nearestAbove == Prefix::Question ? Prefix::Answer : Prefix::Question;
    else if (g_state == QStringLiteral("问"))
        next = Prefix::Answer;
    g_state = next == Prefix::Question ? QStringLiteral("问") : QStringLiteral("答");
    return next;
}

void reset()
{
    g_state.clear();
}

QString prefixText(Prefix p)
{
    return p == Prefix::Question ? TranscriptBody::questionPrefix() : TranscriptBody::answerPrefix();
}

std::optional<Prefix> paragraphKind(const QString &line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t' || line[i] == QChar(0x3000)))
        ++i;
    const QString rest = line.mid(i);
    if (TranscriptBody::isQuestion(rest))
        return Prefix::Question;
    if (TranscriptBody::isAnswer(rest))
        return Prefix::Answer;
    return std::nullopt;
}

} // namespace QaAlternation
