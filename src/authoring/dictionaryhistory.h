#pragma once

#include "core/transcript.h"

#include <QList>
#include <QString>

// After a save the dictionary file remembers the interviewers with their
// particulars, the place and the subject's pick-list values.
namespace DictionaryHistory {

struct Write
{
    QString section;
    QString key;
    QString value;
};

QList<Write> writesAfterSave(const Transcript &transcript);

// The particulars remembered for an interviewer name: the value of the key
// that is the name in each of the sections "执法证号", "单位", "职务".
struct Particulars
{
    QString certificateNo;
    QString unit;
    QString post;
};
Particulars interviewerParticulars(const QString &dictionaryFile, const QString &name);

} // namespace DictionaryHistory
