#pragma once

#include "core/transcript.h"

#include <QString>
#include <QStringList>

// Question templates: parsing a template file, filling its placeholders with
// the particulars of the talk, proposing answers, applying a whole template
// and writing the questions of a body back as a template.

// A line that holds "答：" or "答:" is an answer line; every other line
// (blank lines included) is a question line.
bool isAnswerLine(const QString &line);
bool isQuestionWithPrefix(const QString &line); // holds "问：" or "问:"

struct QuestionTemplate
{
    QStringList lines;     // every line of the file: the source of the answer proposals
    QStringList questions; // the question lines in file order, each cut to kMaxQuestionBytes
};
constexpr int kMaxQuestionBytes = 1500;
QuestionTemplate parseQuestionTemplate(const QString &text);

// What the placeholders are filled with: the header of the talk (trimmed box
// texts) and the unit's names.
struct TalkParticulars
{
    Transcript header;
    QString unitName;
    QString unitShortName;
};

struct SubstituteOptions
{
    bool transcriptName = true; // "#BLMC"
    bool birthYear = true;      // "#THDX_CSN"
};
QString substitutePlaceholders(const QString &text, const TalkParticulars &p, SubstituteOptions options = {});
// Every placeholder a question template may hold, in the order they are listed
// for the user: the unit, place, interviewer and transcript-name placeholders,
// then those of the subject.
QStringList questionTemplatePlaceholders();
// Only the unit, place, interviewer and transcript-name placeholders.
QString substituteTalkPlaceholders(const QString &text, const TalkParticulars &p);

// A question as it goes into the body: placeholders filled and the résumé
// marker "GRJL" (which only says that the answer is the résumé) left out.
QString questionForBody(const QString &question, const TalkParticulars &p, SubstituteOptions options = {});

// "我叫张三，男，1975年3月9日出生，...。"
QString resumeSentence(const TalkParticulars &p);

// The answer proposals for a question (as listed) of a template.
QStringList answerProposals(const QStringList &templateLines, const QString &question, const TalkParticulars &p);
// The answer proposed from the words of a question when the template has none.
QString defaultAnswer(const QString &question);

// The body lines written by applying a whole template (indent = the line indent).
QStringList applyQuestionTemplate(const QuestionTemplate &t, const TalkParticulars &p, const QString &indent);
// The lines of a template saved from a body: its question lines, unchanged.
QStringList questionsOfBody(const QStringList &bodyLines);
