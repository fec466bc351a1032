#pragma once

#include "subjects/persons.h"

#include <QList>

class QGridLayout;
class QLineEdit;
class QString;
class QWidget;

// The search fields of the person searches: name, identity-card number and
// work unit, each a label and a box, side by side on one row of a grid layout.
struct PersonCriteria
{
    QLineEdit *name = nullptr;
    QLineEdit *idCard = nullptr;
    QLineEdit *workUnit = nullptr;

    // The trimmed texts of the fields as a query for at most limit persons.
    PersonQuery query(int limit) const;
    QList<QLineEdit *> edits() const { return {name, idCard, workUnit}; }
};

// Adds the fields to columns 0 to 5 of row of layout (whose parent widget owns
// them); the name box takes nameMaxLength characters, the others 8.
PersonCriteria addPersonCriteria(QGridLayout *layout, int row, int nameMaxLength);

// A count box of the search groups ("显示 … 条数据"): up to six digits, the
// initial text given.
QLineEdit *makeCountEdit(QWidget *parent, const QString &objectName, const QString &initial);
// The count of a "显示 … 条数据" box: a blank box is set to 20 first.
int shownCount(QLineEdit *countEdit);
