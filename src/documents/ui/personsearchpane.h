#pragma once

#include "subjects/persons.h"
#include "subjects/ui/personcriteria.h"

#include <QWidget>

class PersonGrid;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;
class Session;

// The person search of the document windows: the search group (name,
// identity-card number, work unit, count) above the grid "人员列表".
class PersonSearchPane : public QWidget
{
    Q_OBJECT
public:
    PersonSearchPane(Session &session, const QString &groupTitle, QWidget *parent = nullptr);

    // Runs the search of the fields; false (with the reason) on a database error.
    bool search(QString *error);
    int rowCount() const;
    QTableView *grid() const;
    // The person (RYBH, id) of a grid row.
    QString personNumberAt(const QModelIndex &index) const;
    int personIdAt(const QModelIndex &index) const;

Q_SIGNALS:
    void searchRequested();
    void personClicked(int id, const QString &personNumber);
    void personDoubleClicked(int id, const QString &personNumber);

private:
    void showRows(const QList<PersonRecord> &rows);

    Session &m_session;
    PersonCriteria m_criteria;
    QLineEdit *m_countEdit = nullptr;
    QPushButton *m_queryButton = nullptr;
    QLabel *m_resultLabel = nullptr;
    QLabel *m_countLabel = nullptr;
    PersonGrid *m_grid = nullptr;
};

// Sets up a grid of whole rows, read-only, with centred titles.
void setUpGrid(QTableView *grid, const QList<int> &widths);
