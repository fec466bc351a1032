#include "authoring/contentview.h"

#include "authoring/contentcipher.h"
#include "authoring/transcriptbody.h"

QString contentViewText(const TranscriptRecord &r)
{
    if (r.contentEncrypted == 1)
        return lockedViewerLine();
    auto value = [&r](const char16_t *column) { return r.value(QString::fromUtf16(column)).trimmed(); };
    auto part = [](const QString &before, const QString &v, const QString &after = {}) {
        return v.isEmpty() ? QString() : before + v + after;
    };
    const QString comma = QStringLiteral("，");
    QString summary = value(u"thdx_xm");
    summary += part(QStringLiteral("，曾用名"), value(u"thdx_cym"));
    summary += part(comma, value(u"thdx_xb"));
    if (r.birthDate.isValid())
        summary += comma + r.birthDate.toString(QStringLiteral("yyyy年MM月dd日")) + QStringLiteral("出生");
    summary += part(comma, value(u"thdx_mz"));
    summary += part(comma, value(u"thdx_zzmm"));
    summary += part(comma, value(u"thdx_xl"), QStringLiteral("文化程度"));
    summary += part(QStringLiteral("，籍贯"), value(u"thdx_jg"));
    summary += part(QStringLiteral("，职务"), value(u"thdx_zw"));
    summary += part(QStringLiteral("，家住"), value(u"thdx_jtzz"));
    summary += part(QStringLiteral("，联系方式"), value(u"thdx_lxfs"));

    QStringList out = {value(u"ajmc"), QString(), value(u"thdx_xm") + u':' + value(u"thlx"), QString(), summary,
                       QString()};
    out += TranscriptBody::lines(TranscriptBody::trimTrailing(r.body));
    return out.join(u'\n');
}
