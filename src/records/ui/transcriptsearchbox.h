#pragma once

#include "records/transcriptquery.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class DateField;
class QLineEdit;

// The conditions of the transcript query ("查询条件"): part of the title, the
// talk date from and to (each only when ticked), the kind, part of the
// subject's name and the subject's sex.
class TranscriptSearchBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit TranscriptSearchBox(QWidget *parent = nullptr);

    // The kinds: "全部", then the dictionary's transcript categories.
    void fillKinds(const QString &dictionaryFile);
    // The conditions as entered; the user is left to the caller.
    TranscriptSearch conditions() const;
    void focusEndDate();

private:
    QLineEdit *m_titleEdit = nullptr;
    QCheckBox *m_useStartBox = nullptr;
    DateField *m_startDateEdit = nullptr;
    QCheckBox *m_useEndBox = nullptr;
    DateField *m_endDateEdit = nullptr;
    QComboBox *m_kindBox = nullptr;
    QLineEdit *m_subjectNameEdit = nullptr;
    QComboBox *m_sexBox = nullptr;
};
