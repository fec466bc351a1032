#pragma once

#include "core/ui/rowgridview.h"
#include "subjects/persons.h"

#include <QList>

class QStandardItemModel;

// The grid of the person searches: one read-only row per person with the
// columns its window shows, sortable by a click on a column title, and the
// person's row id in a hidden last column.
class PersonGrid : public RowGridView
{
    Q_OBJECT
public:
    enum class Column { Number, IdCard, Name, Sex, Birth, WorkUnit, Phone, Address };

    PersonGrid(const QList<Column> &columns, QWidget *parent = nullptr);

    // Replaces the rows by these persons, in this order (until a title is clicked).
    void showPersons(const QList<PersonRecord> &persons);
    int personCount() const;
    // The person number (RYBH, trimmed) and row id of the row of index; empty
    // and 0 for an invalid index.
    QString personNumberAt(const QModelIndex &index) const;
    int personIdAt(const QModelIndex &index) const;

private:
    QList<Column> m_columns;
    QStandardItemModel *m_model = nullptr;
};
