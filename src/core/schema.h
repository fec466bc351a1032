#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The tables of the program and the upgrade of an older database.
namespace Schema {

// The statements that create the whole current schema of a new database:
// thxx with every column, sysuser, sysLog, sysLoginFail, RYXX, WSBG, THXX_LYLX
// and the indexes. Run them in one transaction.
QStringList creationStatements();

// Creates the table of failed login attempts when the database lacks it (an
// older database, before its upgrade at the first successful login).
QString loginFailureTableIfMissing();

// One step of the upgrade: its statements run in order inside one
// transaction; the first failure rolls the step back and skips its rest.
struct UpgradeStep
{
    QStringList statements;
};
// The 21 steps of the upgrade, the table of failed logins, one step per index
// and the check-value column.
QList<UpgradeStep> upgradeSteps();

struct UpgradeReport
{
    int stepsRun = 0;
    QList<int> failedSteps; // 1-based step numbers whose statements failed (ignored)
};

} // namespace Schema

// Creates the indexes of the current schema that db lacks (a database made
// by this version before an index was added to it), and the history table
// thxx_ls and the table of issued check codes thxx_jym when they are missing.
// Cheap when all are there.
void ensureIndexes(const QSqlDatabase &db);

// Brings the schema of db up to date. Every step is tried; a failing step is
// ignored and the next one runs. After every step "UnitInfo"/"ver" of the unit
// information file is written with softVersion. Reports nothing to the user.
Schema::UpgradeReport upgradeSchema(const QSqlDatabase &db, const QString &unitInfoFile, const QString &softVersion);
