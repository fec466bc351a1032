#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The stored official documents (table WSBG). Every statement binds its values.
struct StoredDocument
{
    int id = 0;
    QString xh;   // document number "WS" + yyyyMMdd + running number
    QString rybh; // the person's number
    QString wjm;  // document name
    QString wh;   // reference number
    QString bz;   // remark
    QString yhbh; // user who stored it last
    QByteArray wjnr;
    QDateTime cjsj;
    // From RYXX, filled by the document search only.
    QString personName;
    QString personIdCard;
};

namespace DocumentStore {

// The number after the highest running number of that day among existing
// numbers: "WS" + yyyyMMdd + the highest counter + 1, at least three digits.
QString nextNumber(const QDate &day, const QStringList &existingNumbers);
// Reads the numbers of that day from WSBG and answers the next one.
QString allocateNumber(const QSqlDatabase &db, const QDate &day, QString *error = nullptr);

// Stores the document in one transaction. Without a number (doc.xh empty) a
// number of the day is allocated inside the transaction and a row is added; with
// one, that row is updated (WJM, YHBH, WH, BZ, WJNR), and added under a new
// number when it no longer exists. doc.xh receives the number.
bool store(const QSqlDatabase &db, StoredDocument &doc, const QDate &day, QString *error = nullptr);

// The row with that number; found tells whether there was one.
bool load(const QSqlDatabase &db, const QString &xh, StoredDocument *out, bool *found, QString *error = nullptr);
bool remove(const QSqlDatabase &db, const QString &xh, QString *error = nullptr);

// A person's documents, newest first (without their content).
bool listForPerson(const QSqlDatabase &db, const QString &rybh, QList<StoredDocument> *out, QString *error = nullptr);

// The document search: name and reference number contain the texts (matched
// literally), created on or after from and on or before to (days), newest
// first, documents of persons still in the register only.
struct Query
{
    QString name;
    QString referenceNumber;
    std::optional<QDate> from;
    std::optional<QDate> to;
    int limit = 30;
};
bool search(const QSqlDatabase &db, const Query &query, QList<StoredDocument> *out, QString *error = nullptr);

} // namespace DocumentStore
