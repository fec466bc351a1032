#pragma once

#include "printing/pagemodel.h"

#include <QDateTime>
#include <QString>

// The mark that a printed kept version of a transcript carries in the foot of
// every page, so that a page of an earlier version is never taken for the
// current one.
namespace VersionMark {

// "历史版本 第N版 yyyy-MM-dd HH:mm".
QString text(int version, const QDateTime &when);

// The name of the mark's text item on a page.
QString itemName();

// The lines under the foot (the version mark, the check code) are 五号 宋体.
Printing::FontSpec footLineFont();

// The top of a line under the lowest item of the page's foot, leaving out the
// item named except; under the ruled lines when the foot holds nothing else.
double footLineTop(const Printing::Page &page, const QString &except = {});

// Puts mark on every page of model, in the foot under what the foot holds
// already (page numbers, foot signature), over the whole width. An empty mark
// changes nothing.
void addToPages(Printing::PageModel &model, const QString &mark);

} // namespace VersionMark
