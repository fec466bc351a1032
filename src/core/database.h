#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

class Session;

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

// Opens (adds) the connection `name` on the SQLite file at path, switches it to
// write-ahead logging and checks that the file is a database that can be read
// and written now. A missing file is an error unless createIfMissing. On failure
// the connection is removed again and error says why.
bool openConnection(const QString &name, const QString &path, QString *error, bool createIfMissing = false);
// Closes and removes the connection `name` (no-op when there is none).
void closeConnection(const QString &name);

// Moves everything committed into the database file itself, so that the one
// file holds all data (before a copy of data/local.db is made: with
// write-ahead logging, recent changes live in "local.db-wal" until then).
bool checkpoint(const QSqlDatabase &db, QString *error = nullptr);

} // namespace Db

// Creates the database file of a new installation with the whole current
// schema and the administrator account "admin" whose password is
// adminPassword. The database is built in a temporary file beside path and
// renamed to path only when complete, so that path is never a part-built
// database, also when the program is ended in the middle. The file is readable
// by its owner only, and so is its folder when this makes it. Fails (and
// leaves no file behind) when the file exists or cannot be created.
bool createProgramDatabase(const QString &path, const QString &adminPassword, QString *error = nullptr);

// For the start-up: makes sure path is the program's database. A missing file
// is created. A file of 0 bytes or an SQLite file without any table (what an
// interrupted creation of an older version left) is renamed to
// "<name>.broken-<yyyyMMddHHmmss>" and a new database is created; notice then
// receives the message for the user (empty otherwise). Any other file is left
// as it is: the login reports what is wrong with it.
bool ensureProgramDatabase(const QString &path, const QString &adminPassword, QString *notice,
                           QString *error = nullptr);

// Opens the session's shared connection on data/local.db of the program folder
// (the file must exist), sets connectionString. No schema work, nothing written.
bool openSharedConnection(Session &session, QString *error = nullptr);

// For the start-up and for tests: creates data/local.db when it is missing,
// opens the shared connection, and brings the schema up to date when the
// recorded schema level ("UnitInfo"/"ver") differs from softVersion.
bool openProgramDatabase(Session &session, QString *error = nullptr);
