#pragma once

#include <QSqlDatabase>
#include <QString>

struct ProgramPaths;

// Deletes every transcript (table thxx, with its kept versions in thxx_ls and
// the check codes of its printed pages in thxx_jym)
// inside one transaction; persons, documents, recordings and users stay. On
// failure nothing is deleted.
bool clearTranscripts(const QSqlDatabase &db, QString *error = nullptr);

enum class DictionaryRestore {
    Restored,      // sys/zdxx.ini now holds the bytes of sys/zdxx_mr.ini
    NoFactoryCopy, // sys/zdxx_mr.ini is missing or cannot be read: nothing changed
    WriteFailed,   // sys/zdxx.ini could not be written: the old file stays whole
};
// Puts the factory dictionary in place of the dictionary file in one atomic write.
DictionaryRestore restoreFactoryDictionary(const ProgramPaths &paths, QString *error = nullptr);
