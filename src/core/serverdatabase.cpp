/*
 * Turns an installation's settings into a database the program can work on. Settings and
 * connection string carry the same data: serverConnectionString writes the string for a server,
 * and settingsOfConnectionString reads either form back when a connection is opened. At start-up
 * ensureSessionDatabase settles an interrupted restore first, then reads the settings, refuses a
 * new SQLite database while data lie elsewhere, and calls ensureDatabase, which takes the file or
 * the server branch.
 */
#include "core/serverdatabase.h"

#include "core/database.h"
#include "core/jetconnectionstring.h"
#include "core/passwordhash.h"
#include "core/restorejournal.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/startuprepair.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Gives an empty server database the whole schema and the administrator
// account, in one transaction; a database that has the table sysuser is left
// as it is.
bool ensureServerDatabase(const DatabaseSettings &settings, const QString &adminPassword, QString *error)
{
    // The name is built from the address of settings, so calls on different settings objects do
    // not share a connection.
    const QString name = u"qindral-create-"_s + QString::number(quintptr(&settings), 16);
    bool ok = Db::openConnection(name, settings, error);
    if (ok) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        Transaction tx(db);
        ok = tx.isActive();
        if (!ok && error)
            *error = tx.error();
        // Tells a failed lookup from a missing table. Without it a failed lookup would look like
        // an empty database and start the creation.
        bool known = false;
        const bool exists = ok && Db::tableExists(db, u"sysuser"_s, &known);
        ok = ok && known;
        if (ok && !exists) {
            const QString hash = hashPassword(adminPassword);
            QStringList statements;
            for (const QString &sql : Schema::creationStatements())
                statements.append(Db::schemaStatement(DatabaseEngine::PostgreSQL, sql));
            statements += Db::extraSchemaStatements(DatabaseEngine::PostgreSQL);
            for (const QString &sql : statements) {
                if (!ok)
                    break;
                // The first failure ends the loop, and with ok false the insert and the commit
                // below are skipped, so no half-built schema is committed.
                ok = Db::exec(db, sql, {}, error);
            }
            ok = ok && !hash.isEmpty() &&
                 Db::exec(db, u"insert into sysuser(YHBH,YHMC,YHMM,BZ,SFYX,BMBH) values(?,?,?,?,?,?)"_s,
                          {u"admin"_s, u"系统管理员"_s, hash, QString(), 1, QString()}, error);
        }
        ok = ok && tx.commit(error);
    }
    // db and tx go out of scope with the block above; Qt wants no QSqlDatabase handle left in use
    // when its connection is removed.
    Db::closeConnection(name);
    return ok;
}

} // namespace

DatabaseSettings sessionDatabaseSettings(const Session &session)
{
    return readDatabaseSettings(session.paths.localParamsFile, session.paths.databaseFile());
}

QString serverConnectionString(const DatabaseSettings &s)
{
    // The values are percent-encoded, so that no ';' or quote of them can end a field.
    auto enc = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    return u"Provider=PostgreSQL;Host="_s + enc(s.host) + u";Port="_s + QString::number(s.port) + u";Database="_s +
           enc(s.name) + u";User ID="_s + enc(s.user) + u";Password="_s + enc(s.password);
}

DatabaseSettings settingsOfConnectionString(const QString &connectionString)
{
    DatabaseSettings s;
    // A string without exactly this prefix, an empty one included, is taken as the SQLite form and
    // yields only a path.
    if (!connectionString.startsWith(u"Provider=PostgreSQL;"_s)) {
        s.path = jetDatabasePath(connectionString);
        return s;
    }
    s.engine = DatabaseEngine::PostgreSQL;
    for (const QString &field : connectionString.split(u';')) {
        const QString key = field.section(u'=', 0, 0);
        // Decoding comes after the splitting, so that an encoded separator stays part of its
        // value: "Password=a%3Bb" is one field and gives "a;b".
        const QString value = QUrl::fromPercentEncoding(field.section(u'=', 1).toLatin1());
        // A key not listed here, such as Provider, is passed over, and a missing field keeps the
        // default of DatabaseSettings. A port that is no number becomes 0.
        if (key == u"Host")
            s.host = value;
        else if (key == u"Port")
            s.port = value.toInt();
        else if (key == u"Database")
            s.name = value;
        else if (key == u"User ID")
            s.user = value;
        else if (key == u"Password")
            s.password = value;
    }
    return s;
}

bool ensureDatabase(const DatabaseSettings &settings, const QString &adminPassword, QString *notice, QString *error)
{
    if (!settings.isServer())
        return ensureDatabaseFile(settings.path, adminPassword, notice, error);
    // The server branch has nothing to report, so a text left by the caller must not remain.
    if (notice)
        notice->clear();
    return ensureServerDatabase(settings, adminPassword, error);
}

bool ensureSessionDatabase(const Session &session, QString *notice, QString *error)
{
    // An interrupted restore is finished or undone before the database is touched.
    const RestoreRepair repaired = repairInterruptedRestore(session.paths.programFolder);
    if (!repaired.ok) {
        if (error)
            *error = repaired.message;
        return false;
    }
    const DatabaseSettings settings = sessionDatabaseSettings(session);
    // QFileInfo gives size 0 for a missing file as well as for an empty one, so both count as
    // having no data.
    if (!settings.isServer() && QFileInfo(settings.path).size() == 0) {
        if (const QString elsewhere = dataKeptElsewhere(session.paths.programFolder); !elsewhere.isEmpty()) {
            if (error)
                *error = elsewhere;
            return false;
        }
    }
    const bool ok = ensureDatabase(settings, session.initialPassword(), notice, error);
    // Joined only after ensureDatabase, whose server branch clears notice. The repair message
    // comes first and is passed on even when ok is false.
    if (notice && !repaired.message.isEmpty())
        *notice = notice->isEmpty() ? repaired.message : repaired.message + u'\n' + *notice;
    return ok;
}
