/*
 * Turns ini text into highlighter rules in section order, silently dropping a section whose
 * pattern is missing or does not compile, so one bad rule leaves the others working.
 */
#include "authoring/highlightrules.h"

#include "core/gbkcodec.h"
#include "core/inifile.h"

QList<HighlightRule> parseHighlightRules(const QString &text)
{
    const IniDocument ini = IniDocument::parse(text);
    QList<HighlightRule> rules;
    for (const QString &section : ini.sections()) {
        const QString pattern = ini.value(section, QStringLiteral("pattern"));
        if (pattern.isEmpty())
            continue;
        HighlightRule r;
        r.name = section;
        // With Unicode properties, \w also matches Chinese characters and \d full-width digits,
        // not just ASCII.
        r.pattern = QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
        if (!r.pattern.isValid())
            continue;
        const QString color = ini.value(section, QStringLiteral("color"));
        if (!color.isEmpty())
            r.color = QColor::fromString(color);
        r.bold = ini.value(section, QStringLiteral("bold")) == QStringLiteral("1");
        // Only "match", in any case, narrows the rule: "Match" gives false, while a missing or
        // misspelt scope gives true.
        r.wholeLine = ini.value(section, QStringLiteral("scope"), QStringLiteral("line"))
                          .compare(QStringLiteral("match"), Qt::CaseInsensitive) != 0;
        rules << r;
    }
    return rules;
}

QList<HighlightRule> loadHighlightRules(const QString &path)
{
    bool ok = false;
    const QString text = Gbk::readTextFile(path, &ok);
    return ok ? parseHighlightRules(text) : QList<HighlightRule>();
}
