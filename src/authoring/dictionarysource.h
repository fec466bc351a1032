#pragma once

#include <QString>
#include <QStringList>

// The values of a dictionary section in file order (the drop-down items of the
// editor's header boxes), and one history entry written back.
namespace DictionarySource {

QStringList values(const QString &file, const QString &section);
bool write(const QString &file, const QString &section, const QString &key, const QString &value,
           QString *error = nullptr);

} // namespace DictionarySource
