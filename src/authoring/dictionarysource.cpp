/*
 * Thin forwarding layer: section reads and single-entry writes go to the key-list store, whose
 * result and error text pass straight back.
 */
#include "authoring/dictionarysource.h"

#include "library/keyliststore.h"

namespace DictionarySource {

QStringList values(const QString &file, const QString &section)
{
    return dictionaryValues(file, section);
}

bool write(const QString &file, const QString &section, const QString &key, const QString &value, QString *error)
{
    return KeyList::writeEntry(file, section, key, value, error);
}

} // namespace DictionarySource
