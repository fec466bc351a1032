#include "authoring/dictionarysource.h"

#include "library/keyliststore.h"

namespace DictionarySource {

QList<QPair<QString, QString>> entries(const QString &file, const QString &section)
{
    QList<QPair<QString, QString>> out;
    for (const auto &e : keylist::readList(file, section))
        out.append({e.key, e.value});
    return out;
}

QStringList values(const QString &file, const QString &section)
{
    return dictionaryValues(file, section);
}

bool write(const QString &file, const QString &section, const QString &key, const QString &value, QString *error)
{
    return keylist::writeEntry(file, section, key, value, error);
}

} // namespace DictionarySource
