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

Prefix advance()
{
    if (g_state == QStringLiteral("问")) {
        g_state = QStringLiteral("答");
        return Prefix::Answer;
    }
    g_state = QStringLiteral("问");
    return Prefix::Question;
}

void reset()
{
    g_state.clear();
}

QString prefixText(Prefix p)
{
    return p == Prefix::Question ? TranscriptBody::questionPrefix() : TranscriptBody::answerPrefix();
}

} // namespace QaAlternation
