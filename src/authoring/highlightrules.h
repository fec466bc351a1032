#pragma once

#include <QColor>
#include <QList>
#include <QRegularExpression>
#include <QString>

// The colour rules of the body highlighter, read from sys/ini.hgl: one ini
// section per rule, in file order, with the keys
//   pattern  a regular expression (required)
//   color    the text colour, "#RRGGBB" or a colour name (none: colour kept)
//   bold     "1" for bold text
//   scope    "line" colours the whole paragraph when the pattern matches at its
//            start, "match" colours only the matched text (default "line")
// A later rule that applies to the same text wins.
struct HighlightRule
{
    QString name;
    QRegularExpression pattern;
    QColor color;
    bool bold = false;
    bool wholeLine = true;
};

QList<HighlightRule> parseHighlightRules(const QString &text);
// A missing file gives no rules.
QList<HighlightRule> loadHighlightRules(const QString &path);
