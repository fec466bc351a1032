#include "admin/dataclearing.h"

#include "core/database.h"
#include "core/gbkcodec.h"
#include "core/session.h"

#include <QFile>

using namespace Qt::StringLiterals;

bool clearTranscripts(const QSqlDatabase &db, QString *error)
{
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    // The test data goes with its kept versions and the check codes of its printed pages.
    if (!Db::exec(tx.database(), u"delete from thxx "_s, {}, error) ||
        !Db::exec(tx.database(), u"delete from thxx_ls"_s, {}, error) ||
        !Db::exec(tx.database(), u"delete from thxx_jym"_s, {}, error))
        return false;
    return tx.commit(error);
}

DictionaryRestore restoreFactoryDictionary(const ProgramPaths &paths, QString *error)
{
    const QString factoryFile = paths.filePath(u"sys/zdxx_mr.ini"_s);
    QFile factory(factoryFile);
    if (!factory.exists() || !factory.open(QIODevice::ReadOnly)) {
        if (error)
            *error = factoryFile + u": "_s + factory.errorString();
        return DictionaryRestore::NoFactoryCopy;
    }
    const QByteArray bytes = factory.readAll();
    if (factory.error() != QFileDevice::NoError) {
        if (error)
            *error = factoryFile + u": "_s + factory.errorString();
        return DictionaryRestore::NoFactoryCopy;
    }
    if (!Gbk::writeFileAtomically(paths.dictionaryFile(), bytes, error))
        return DictionaryRestore::WriteFailed;
    return DictionaryRestore::Restored;
}
