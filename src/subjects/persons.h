#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlRecord;

// The persons register (table RYXX): everybody who has been talked to, found
// again by the identity-card number. The transcript editor and the register
// windows both write it through these functions. None of them opens its own
// transaction: the caller runs them inside one (core/database.h, Transaction),
// so that a number is allocated and used in the same transaction.
struct PersonRecord
{
    int id = 0;   // row identity, 0 for a person not stored yet
    QString rybh; // person number
    QString xm;   // name
    QString cym;  // former name
    QString xb;   // sex
    QString xl;   // education
    QDate csrq;   // date of birth (invalid: none)
    QString nl;   // age as shown
    QString mz;   // ethnic group
    QString zzmm; // political status
    QString jg;   // native place
    QString gj;   // nationality
    QString sfzm; // identity-card number
    QString zw;   // position
    QString jtzz; // home address
    QString lxfs; // contact
    QString gzdw; // work unit
    QString zj;   // rank
    QString rddb; // party or people's congress representative
    QDate rdsj;   // joined the party (invalid: unknown, stored as NULL)
    QDate gzsj;   // started work (invalid: unknown, stored as NULL)
    QString gzll; // work history
    QString jtcy; // family members

    static PersonRecord fromRecord(const QSqlRecord &record);
};

// Digits of the counter that follows the unit prefix in a person number.
constexpr int kPersonCounterDigits = 6;

// The number after the highest counter among existing numbers: prefix + the
// highest numeric counter found after the prefix, plus one, six digits with
// leading zeros. Counters of one to six digits are read (older numbers were
// written without leading zeros); numbers whose remainder is not such a
// counter are not counted. Empty, with the reason in error, when the counter
// would pass 999999.
QString nextPersonNumber(const QString &adminNo, const QStringList &existingNumbers, QString *error = nullptr);
// Reads the numbers under the prefix from RYXX and answers the next one.
QString allocatePersonNumber(const QSqlDatabase &db, const QString &adminNo, QString *error = nullptr);

// The first person with this identity-card number. found tells whether there
// was one; the answer is false only for a database error.
bool findPersonByIdCard(const QSqlDatabase &db, const QString &idCard, PersonRecord *out, bool *found,
                        QString *error = nullptr);
bool findPersonByNumber(const QSqlDatabase &db, const QString &number, PersonRecord *out, bool *found,
                        QString *error = nullptr);

// Inserts a new person under a newly allocated number (written to person.rybh).
bool insertPerson(const QSqlDatabase &db, const QString &adminNo, PersonRecord &person, QString *error = nullptr);
// Updates the person with person.rybh and stamps GXSJ with the clock's now.
bool updatePerson(const QSqlDatabase &db, const PersonRecord &person, QString *error = nullptr);
// The save of a transcript's subject: the person with the same identity-card
// number is updated (keeping its number), otherwise a new person is inserted.
// person.rybh receives the person's number.
bool upsertPerson(const QSqlDatabase &db, const QString &adminNo, PersonRecord &person, QString *error = nullptr);
bool deletePerson(const QSqlDatabase &db, const QString &number, QString *error = nullptr);

// All persons in the order of their row identity.
bool listPersons(const QSqlDatabase &db, QList<PersonRecord> *out, QString *error = nullptr);

// The picker's search: the newest persons (by row identity) whose name,
// identity-card number and work unit contain the given texts (empty texts
// are not conditions). The texts are matched literally.
struct PersonQuery
{
    QString name;
    QString idCard;
    QString workUnit;
    int limit = 20;
};
bool queryPersons(const QSqlDatabase &db, const PersonQuery &query, QList<PersonRecord> *out, QString *error = nullptr);
