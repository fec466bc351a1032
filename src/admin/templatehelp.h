#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The help texts of the template page: for each kind of template, how such
// templates are kept and the placeholders the program replaces in them, listed
// from the same tables the replacing code uses.
namespace TemplateHelp {

enum class Kind {
    Question,   // 提问模板
    WordExport, // 导出WORD文件模板
    Document,   // 呈报文件模板
};

// A placeholder table of the program: the kind of template it serves and the
// placeholders in the order they are replaced.
struct Source
{
    Kind kind;
    std::function<QStringList()> names;
};
// Every placeholder table the help texts list. A new table is added here.
const QList<Source> &sources();

// The placeholders of a kind, from all its tables, each once, in table order.
QStringList placeholders(Kind kind);
// What a placeholder stands for, in Chinese; empty when it has no entry.
QString meaning(const QString &placeholder);
// The list of a kind: one line per placeholder, "#DWQC  --单位全称".
QString placeholderList(Kind kind);
// The whole help text of a tab: the explanation, then the placeholder list.
QString helpText(Kind kind);

} // namespace TemplateHelp
