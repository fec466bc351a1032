#include "core/databasesettings.h"

#include "core/cipher.h"
#include "core/utilities.h"

#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"LocalParams"_s;

} // namespace

QString DatabaseSettings::displayName() const
{
    if (!isServer())
        return path;
    QString where = host.isEmpty() ? u"localhost"_s : host;
    if (where.startsWith(u'/'))
        where = u"["_s + where + u"]"_s;
    return u"postgresql://"_s + (user.isEmpty() ? QString() : user + u'@') + where + u':' + QString::number(port) +
           u'/' + name;
}

bool DatabaseSettings::fromText(const QString &text, DatabaseSettings *out, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    DatabaseSettings s;
    const QString t = text.trimmed();
    if (t.startsWith(u"sqlite:"_s, Qt::CaseInsensitive) || !t.contains(u"://"_s)) {
        s.path = t.startsWith(u"sqlite:"_s, Qt::CaseInsensitive) ? t.mid(7) : t;
        if (s.path.isEmpty())
            return fail(u"no database file given"_s);
        *out = s;
        return true;
    }
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"postgresql" && url.scheme() != u"postgres"))
        return fail(u"not a database address (sqlite:PATH or postgresql://user@host:port/name): "_s + t);
    s.engine = DatabaseEngine::PostgreSQL;
    s.host = url.host();
    s.port = url.port(5432);
    s.user = url.userName();
    s.password = url.password();
    s.name = url.path().mid(1);
    const QUrlQuery query(url);
    if (query.hasQueryItem(u"host"_s))
        s.host = query.queryItemValue(u"host"_s, QUrl::FullyDecoded);
    if (query.hasQueryItem(u"port"_s))
        s.port = query.queryItemValue(u"port"_s).toInt();
    if (s.name.isEmpty() || s.port <= 0 || s.port > 65535)
        return fail(u"the address names no database or a wrong port: "_s + t);
    *out = s;
    return true;
}

DatabaseSettings readDatabaseSettings(const QString &localParamsFile, const QString &path)
{
    DatabaseSettings s;
    s.path = path;
    const QString engine = readIni(localParamsFile, kSection, u"DBEngine"_s).trimmed();
    if (engine.compare(u"PostgreSQL"_s, Qt::CaseInsensitive) != 0)
        return s;
    s.engine = DatabaseEngine::PostgreSQL;
    s.host = readIni(localParamsFile, kSection, u"DBHost"_s).trimmed();
    bool ok = false;
    const int port = readIni(localParamsFile, kSection, u"DBPort"_s).trimmed().toInt(&ok);
    if (ok && port > 0 && port <= 65535)
        s.port = port;
    s.name = readIni(localParamsFile, kSection, u"DBName"_s).trimmed();
    s.user = readIni(localParamsFile, kSection, u"DBUser"_s).trimmed();
    const QString stored = readIni(localParamsFile, kSection, u"DBServerPassword"_s).trimmed();
    if (!stored.isEmpty())
        s.password = decryptText(stored, cipherKeys().programKey);
    return s;
}

bool writeDatabaseSettings(const QString &localParamsFile, const DatabaseSettings &s)
{
    if (!s.isServer())
        return writeIni(localParamsFile, kSection, u"DBEngine"_s, u"SQLite"_s);
    const QString password = s.password.isEmpty() ? QString() : encryptText(s.password, cipherKeys().programKey);
    return writeIni(localParamsFile, kSection, u"DBEngine"_s, u"PostgreSQL"_s) &&
           writeIni(localParamsFile, kSection, u"DBHost"_s, s.host) &&
           writeIni(localParamsFile, kSection, u"DBPort"_s, QString::number(s.port)) &&
           writeIni(localParamsFile, kSection, u"DBName"_s, s.name) &&
           writeIni(localParamsFile, kSection, u"DBUser"_s, s.user) &&
           writeIni(localParamsFile, kSection, u"DBServerPassword"_s, password);
}
