#pragma once

#include "core/transcript.h"

#include <QHash>
#include <QString>

// The report variables answered for the particulars block, by lower-case
// name: the variable of every field of the transcript and the values made of
// several (talk time parts, unit and post, both interviewers joined).
QHash<QString, QString> reportVariables(const Transcript &transcript);
// A field of a particulars item with every [name] replaced by its value
// (names compared in lower case; unknown names give nothing).
QString expandField(const QString &field, const QHash<QString, QString> &variables);
