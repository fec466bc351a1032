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

// Puts mark on every page of model, in the foot under what the foot holds
// already (page numbers, foot signature), over the whole width. An empty mark
// changes nothing.
void addToPages(Printing::PageModel &model, const QString &mark);

} // namespace VersionMark
