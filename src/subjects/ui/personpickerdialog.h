#pragma once

#include "subjects/persons.h"
#include "subjects/ui/personcriteria.h"

#include <QDialog>

class PersonGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// "人员查询": finds persons of the register by name, identity-card number and
// work unit; a double-click picks one. The result is the picked person's
// number, empty when the window was left without a pick.
//
// Openers that wait use pick(); others show the window and listen to
// personPicked (or read result() after finished()).
// Form TfrmRYCXS (人员查询)
class PersonPickerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PersonPickerDialog(Session &session, QWidget *parent = nullptr);

    // Opens the window modally; true with the person in out when one was
    // picked.
    static bool pick(QWidget *parent, Session &session, PersonRecord *out);

    QString result() const { return m_result; }
    // False when the first query failed (reported); the window is then closed.
    bool isUsable() const { return m_usable; }

Q_SIGNALS:
    void personPicked(const QString &personNumber);

private:
    void runQueryFromFields();
    void repeatLastQuery();
    void openRegister();
    void exitWithoutPick();
    void pickRow(const QModelIndex &index);
    bool runQuery(const PersonQuery &query);
    void showRows();

    Session &m_session;
    QString m_result;
    bool m_usable = true;
    PersonQuery m_lastQuery;
    QList<PersonRecord> m_rows;

    PersonCriteria m_criteria;
    QLineEdit *m_countEdit = nullptr;
    QPushButton *m_queryButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_manageButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    QLabel *m_resultLabel = nullptr;
    QLabel *m_countLabel = nullptr;
    PersonGrid *m_grid = nullptr;
};
