#include "authoring/ui/qahighlighter.h"

QaHighlighter::QaHighlighter(QObject *parent) : QSyntaxHighlighter(parent) {}

void QaHighlighter::setRules(const QList<HighlightRule> &rules)
{
    m_rules = rules;
    if (document())
        rehighlight();
}

void QaHighlighter::highlightBlock(const QString &text)
{
    for (const HighlightRule &rule : m_rules) {
        QTextCharFormat f;
        if (rule.color.isValid())
            f.setForeground(rule.color);
        if (rule.bold)
            f.setFontWeight(QFont::Bold);
        if (rule.wholeLine) {
            const QRegularExpressionMatch m = rule.pattern.match(text);
            if (m.hasMatch() && m.capturedStart() == 0)
                setFormat(0, static_cast<int>(text.size()), f);
            continue;
        }
        for (auto it = rule.pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength() <= 0)
                continue;
            const int start = static_cast<int>(m.capturedStart());
            QTextCharFormat merged = format(start);
            merged.merge(f);
            setFormat(start, static_cast<int>(m.capturedLength()), merged);
        }
    }
}
