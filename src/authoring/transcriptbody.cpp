#include "authoring/transcriptbody.h"

namespace TranscriptBody {

namespace {

bool startsWithPrefix(const QString &line, QChar head)
{
    return line.size() >= 2 && line[0] == head && (line[1] == u'：' || line[1] == u':');
}

bool isTrailingSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == u'\u3000';
}

} // namespace

QStringList lines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar::ParagraphSeparator, u'\n');
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

QString toStored(const QString &editorText)
{
    const QStringList ls = lines(editorText);
    QString out;
    out.reserve(editorText.size() + ls.size() * 2);
    for (const QString &l : ls) {
        out += l;
        out += QStringLiteral("\r\n");
    }
    return out;
}

QString trimTrailing(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && isTrailingSpace(text[n - 1]))
        --n;
    return text.left(n);
}

QString toEditorText(const QString &stored)
{
    return lines(trimTrailing(stored)).join(u'\n');
}

bool isQuestion(const QString &line)
{
    return startsWithPrefix(line, u'问');
}

bool isAnswer(const QString &line)
{
    return startsWithPrefix(line, u'答');
}

QStringList reTalkCarryOver(const QString &storedBody, const QString &indent)
{
    static const QString personal[] = {QStringLiteral("问：你的个人情况？"), QStringLiteral("问：你的个人简历？"),
                                       QStringLiteral("问：你的家庭主要成员？")};
    const QStringList src = lines(trimTrailing(storedBody));
    QStringList out;
    if (trimTrailing(storedBody).isEmpty())
        return out;
    for (qsizetype i = 0; i < src.size(); i += 2) {
        bool take = i == 0;
        for (const QString &p : personal)
            take = take || src[i].contains(p);
        if (!take)
            continue;
        out << indent + src[i];
        if (i + 1 < src.size() && src[i + 1].contains(answerPrefix()))
            out << indent + src[i + 1];
    }
    return out;
}

} // namespace TranscriptBody
