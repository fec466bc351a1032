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

// Writes the entries into the dictionary file in one rewrite of the file, in
// order, each as one key write would (a key that is there with the same value
// is left alone; no rewrite when nothing changes). A pick-list entry (key and
// value alike) whose value the section already lists under another key is
// not added again. An entry whose section or
// key cannot stand in the file stops there with the reason in error: the
// entries before it are written, like the ones before a failed key write.
bool write(const QString &dictionaryFile, const QList<Write> &writes, QString *error = nullptr);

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
