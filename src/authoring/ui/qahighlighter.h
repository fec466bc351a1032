#pragma once

#include "authoring/highlightrules.h"

#include <QSyntaxHighlighter>

// Colours question and answer paragraphs apart by the rules of sys/ini.hgl.
class QaHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit QaHighlighter(QObject *parent = nullptr);

    void setRules(const QList<HighlightRule> &rules);
    const QList<HighlightRule> &rules() const { return m_rules; }

protected:
    void highlightBlock(const QString &text) override;

private:
    QList<HighlightRule> m_rules;
};
