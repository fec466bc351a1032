#pragma once

#include <QString>
#include <QStringList>

// The stored transcript body (column thnr): one paragraph per line, every line
// followed by CR LF; question paragraphs start with the line indent and "问：",
// answer paragraphs with the line indent and "答：".
namespace TranscriptBody {

inline QString questionPrefix()
{
    return QStringLiteral("问：");
}
inline QString answerPrefix()
{
    return QStringLiteral("答：");
}
// The placeholder line shown while the stored body is enciphered.
inline QString encryptedPlaceholder()
{
    return QStringLiteral("********************************内容已加密**********************************************");
}

// Editor text (lines separated by '\n' or U+2029) to the stored form.
QString toStored(const QString &editorText);
// Stored form to editor text: line ends become '\n', trailing blanks and line
// breaks are removed.
QString toEditorText(const QString &stored);
// The paragraphs of a stored or editor text, without line ends.
QStringList lines(const QString &text);

// Readers accept "问：" and "问:" (likewise for answers) at the very start.
bool isQuestion(const QString &line);
bool isAnswer(const QString &line);

// Removes trailing whitespace (blanks, tabs, CR, LF).
QString trimTrailing(const QString &text);

// The opening of an earlier talk carried into a follow-up talk: line 0 and its
// answer, and every question about the personal situation, résumé or family
// with its answer. Each returned line carries the line indent.
QStringList reTalkCarryOver(const QString &storedBody, const QString &indent);

} // namespace TranscriptBody
