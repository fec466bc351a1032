#pragma once

#include "core/databasesettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The one place where the two engines' SQL differs. Every other statement of
// the program is standard SQL with bound parameters and runs unchanged on both.
//
// Names: tables and columns are written unquoted everywhere. PostgreSQL folds
// unquoted names to lower case (its catalogue holds "ajbh" for AJBH), SQLite
// keeps them as written and compares them without regard to case; as the
// program never quotes a name and reads result columns by name without regard
// to case (QSqlRecord), both engines read the same columns.
namespace Db {

DatabaseEngine engineOf(const QSqlDatabase &db);

// A schema statement (as core/schema.cpp writes it, in SQLite's forms) in the
// forms of engine: on PostgreSQL an identity key for "autoincrement", text for
// the date columns (the program stores dates as "yyyy-MM-dd HH:mm:ss" text on
// both engines, so that they compare and read back alike), bytea for blob,
// varchar without a length limit (SQLite does not enforce one either) and the
// current time in the stored form as a column default.
QString schemaStatement(DatabaseEngine engine, const QString &sql);
// What the engine needs beyond the common schema: on PostgreSQL the user
// numbers' unique index without regard to letter case (SQLite's column has
// "collate nocase").
QStringList extraSchemaStatements(DatabaseEngine engine);
// Indexes that only the engine can have, made on every open after the common
// ones; each may fail (what it serves then works as before, only slower).
// - The transcript number's prefix search (AJBH like 'prefix%'): SQLite's
//   like ignores letter case and so seeks only in an index that does too;
//   PostgreSQL's seeks only in a "pattern" index (one that compares the bytes
//   whatever the database's collation).
// - On PostgreSQL trigram indexes (the extension pg_trgm, which the owner of
//   the database may create) on the lowered texts that the transcript
//   search's "contains" conditions read (containsCondition): they serve a
//   selective search text of three or more characters and give the planner
//   statistics of those texts (it otherwise guesses that such a condition
//   keeps almost no row).
QStringList engineIndexStatements(DatabaseEngine engine);
// What gives the planner statistics of the data after a bulk load (a copy of
// a whole database): on PostgreSQL vacuum and analyse (visibility map for
// index-only reads, statistics for the plans); nothing on SQLite, whose plans
// the program's indexes are made for without statistics.
QStringList statisticsStatements(DatabaseEngine engine);
// Run inside a transaction of a bulk load: its commit waits until the server
// has it on disk, whatever the server's synchronous_commit (the vacuum after
// the load marks rows visible to all only once their commit is on disk).
// SQLite's connections are fully synchronous already.
QStringList durableCommitStatements(DatabaseEngine engine);

// The column names of a table in their order (as the engine keeps them:
// PostgreSQL's in lower case); empty when there is no such table.
QStringList columnNames(const QSqlDatabase &db, const QString &table);

// True when a table of that name exists in the database.
bool tableExists(const QSqlDatabase &db, const QString &table, bool *ok = nullptr);
// The tables of the database (names as the engine keeps them).
QStringList tableNames(const QSqlDatabase &db, bool *ok = nullptr);

// After rows were written with their own ids: the statements that make the
// next generated id follow the highest one (PostgreSQL's identity sequence;
// SQLite follows by itself).
QStringList identityResetStatements(const QSqlDatabase &db, const QString &table);

// The condition "column contains the bound pattern" (a pattern of
// containsPattern) that matches Latin letters without regard to case on both
// engines (SQLite's like already does, PostgreSQL's does not).
QString containsCondition(const QString &column);

// True when the error text says that the connection to the server is gone.
bool isConnectionLost(const QString &error);
// True when the error text says that another connection held the database (or
// the rows) longer than this one waited: SQLite's "database is locked" or
// "busy", PostgreSQL's lock timeout. Trying again later may well succeed.
bool isBusy(const QString &error);

} // namespace Db
