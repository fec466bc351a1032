/*
 * Joins a list of lines into one string for the viewer. A locked transcript returns first, so
 * neither its header nor its body is shown.
 */
#include "authoring/contentview.h"

#include "authoring/contentcipher.h"
#include "authoring/transcriptbody.h"

QString contentViewText(const Transcript &t)
{
    if (t.enciphered)
        return lockedViewerLine();
    // An empty value takes its label and comma with it: with only the name 张三 and the sex 男 filled
    // in, the summary reads "张三，男".
    auto part = [](const QString &before, const QString &v, const QString &after = {}) {
        return v.isEmpty() ? QString() : before + v + after;
    };
    const QString comma = QStringLiteral("，");
    const TalkSubject &s = t.subject;
    QString summary = s.name.trimmed();
    summary += part(QStringLiteral("，曾用名"), s.formerName.trimmed());
    summary += part(comma, s.sex.trimmed());
    if (s.birthDate.isValid())
        summary += comma + s.birthDate.toString(QStringLiteral("yyyy年MM月dd日")) + QStringLiteral("出生");
    summary += part(comma, s.ethnicGroup.trimmed());
    summary += part(comma, s.politicalStatus.trimmed());
    summary += part(comma, s.education.trimmed(), QStringLiteral("文化程度"));
    summary += part(QStringLiteral("，籍贯"), s.nativePlace.trimmed());
    summary += part(QStringLiteral("，职务"), s.post.trimmed());
    summary += part(QStringLiteral("，家住"), s.homeAddress.trimmed());
    summary += part(QStringLiteral("，联系方式"), s.contact.trimmed());

    // The empty strings become blank lines that set title, subject line, summary and body apart.
    QStringList out = {t.title.trimmed(), QString(), s.name.trimmed() + u':' + t.talkType.trimmed(),
                       QString(),         summary,   QString()};
    out += TranscriptBody::lines(TranscriptBody::trimTrailing(t.bodyText()));
    return out.join(u'\n');
}
