// Question templates of the talk-template library: parsing a template file,
// proposing answers, applying it, and saving a body back as a template.
#include "fuzzinput.h"

#include "authoring/questiontemplate.h"
#include "core/gbkcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = Gbk::decode(FuzzInput::bytes(data, size));
    const QuestionTemplate t = parseQuestionTemplate(text);
    for (const QString &q : t.questions)
        FuzzInput::expect(Gbk::cellCount(q) <= kMaxQuestionBytes);

    TalkParticulars p;
    p.header.category = QStringLiteral("谈话笔录");
    p.header.place = QStringLiteral("谈话室");
    p.header.subject.name = QStringLiteral("张三");
    p.unitName = QStringLiteral("某单位");
    for (qsizetype i = 0; i < t.questions.size() && i < 8; ++i) {
        (void)answerProposals(t.lines, t.questions[i], p);
        (void)defaultAnswer(t.questions[i]);
    }
    const QStringList body = applyQuestionTemplate(t, p, QStringLiteral("    "));
    (void)questionsOfBody(body);
    (void)substitutePlaceholders(text, p);
    return 0;
}
