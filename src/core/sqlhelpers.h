#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

// A database write transaction (it takes the write lock at its start, waiting
// while another process writes) that rolls back unless it is committed. Every change
// of the program's data runs inside one:
//
//     Transaction tx(session.database());
//     if (!tx.isActive() || !Db::exec(tx.database(), sql, {a, b}, &error) || !tx.commit(&error))
//         return false; // rolled back
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // True while the transaction is open (it began and is neither committed nor
    // rolled back).
    bool isActive() const { return m_active; }
    // Why the transaction could not begin or commit.
    QString error() const { return m_error; }
    QSqlDatabase database() const { return m_db; }

    // A failed commit rolls back; error receives the reason.
    bool commit(QString *error = nullptr);
    void rollback();

private:
    QSqlDatabase m_db;
    bool m_active = false;
    QString m_error;
};

// Plain helpers over Qt SQL. Values are always bound as parameters (positional
// "?" placeholders in the order of params); no caller pastes values into SQL.
namespace Db {

// Runs a statement that returns no rows.
bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &params = {}, QString *error = nullptr);
// Prepares and runs a statement on query (which must have been made on the
// right connection: QSqlQuery q(db)). The query is left before its first row.
bool run(QSqlQuery &query, const QString &sql, const QVariantList &params = {}, QString *error = nullptr);
// The first column of the first row, an invalid QVariant when there is no row
// or the statement fails (ok tells which).
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &params = {}, bool *ok = nullptr);

// Dates and times are stored as text "yyyy-MM-dd HH:mm:ss" (DateFormats::stored());
// dates alone get the time 00:00:00. An invalid value is stored as NULL.
QVariant toDbDateTime(const QDateTime &t);
QVariant toDbDate(const QDate &d);
// Reads the stored form back; also accepts "yyyy-MM-dd", "yyyy-MM-dd HH:mm" and
// the ISO form with "T". NULL, empty or malformed text gives an invalid value.
QDateTime fromDbDateTime(const QVariant &v);

// The longest text a search box takes: its LIKE pattern then stays far below
// SQLite's limit (50,000 bytes) whatever the characters.
constexpr int kSearchTextMaxLength = 255;

// The reason of a database failure for the user: a short Chinese sentence for
// the usual causes (file locked by another program, disk error, damaged file,
// read-only file or folder, full disk, missing file) followed by the
// database's own text in brackets; the database's text alone otherwise. A
// reason given once is not given again (a text that already starts with one
// is returned as it is), so a failure passed on through several layers is
// explained once.
QString failureReason(const QString &databaseError);

// Escapes the LIKE wildcards of a text for use with ESCAPE '\':
//     "... where ajmc like ? escape '\\'", {"%" + Db::likeEscaped(text) + "%"}
QString likeEscaped(const QString &text);
// The LIKE pattern (with ESCAPE '\\') of a search box's "contains" condition:
// the text cut to kSearchTextMaxLength, its wildcards escaped, between '%'.
QString containsPattern(const QString &text);
// Appends " and " + the "contains" condition of column (containsCondition) to
// where and the text's pattern to values; nothing when text is blank.
void appendContains(QString &where, QVariantList &values, const QString &column, const QString &text);

// The text of a failed statement or connection for the reason chain (never
// empty: "unknown database error" when the driver gives none).
QString errorText(const QSqlError &e);

} // namespace Db
