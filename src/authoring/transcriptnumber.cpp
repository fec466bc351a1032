#include "authoring/transcriptnumber.h"

#include "core/database.h"

#include <QSqlQuery>

namespace TranscriptNumber {

QString dayPrefix(const QString &adminNo, const QDate &day)
{
    return adminNo + day.toString(QStringLiteral("yyyyMMdd"));
}

QString likePrefixPattern(const QString &prefix)
{
    return Db::likeEscaped(prefix) + u'%';
}

QString dayNumbersStatement()
{
    return QStringLiteral("SELECT AJBH FROM thxx WHERE AJBH LIKE ? ESCAPE '\\'");
}

QString nextAfter(const QString &prefix, const QStringList &existing)
{
    qlonglong highest = 0;
    for (const QString &no : existing) {
        const QString t = no.trimmed();
        if (!t.startsWith(prefix))
            continue;
        const QString counter = t.mid(prefix.size());
        if (counter.size() < 3 || counter.size() > 12)
            continue;
        bool ok = false;
        const qlonglong n = counter.toLongLong(&ok);
        bool digits = ok;
        for (QChar c : counter)
            digits = digits && c.unicode() >= u'0' && c.unicode() <= u'9';
        if (digits && n > highest)
            highest = n;
    }
    return prefix + QStringLiteral("%1").arg(highest + 1, 3, 10, QChar(u'0'));
}

QString allocate(QSqlDatabase db, const QString &adminNo, const QDate &day, QString *error)
{
    const QString prefix = dayPrefix(adminNo, day);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Db::run(q, dayNumbersStatement(), {likePrefixPattern(prefix)}, error))
        return {};
    QStringList existing;
    while (q.next())
        existing << q.value(0).toString();
    return nextAfter(prefix, existing);
}

} // namespace TranscriptNumber
