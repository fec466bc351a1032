#pragma once

#include "core/inifile.h"

#include <QList>
#include <QString>
#include <QStringList>

// The reference libraries and the dictionary are kept as key lists: ini files
// in GBK whose sections are lists, whose keys are entry numbers and whose values
// are entry names, in file order. Every window and search of the program reads
// and writes them through this module.
namespace KeyList {

struct Entry
{
    QString key; // trailing blanks removed
    QString value;
};

// The entries of one section in file order. A missing or empty file, a missing
// section, lines without "=" and repeated keys (the first one wins) are read
// without complaint.
QList<Entry> readList(const QString &file, const QString &section);
// Writes one key: a new key is appended at the end of its section, an existing
// one is replaced in place. File and section are created when missing.
bool writeEntry(const QString &file, const QString &section, const QString &key, const QString &value,
                QString *error = nullptr);
bool deleteEntry(const QString &file, const QString &section, const QString &key, QString *error = nullptr);
// Section names in file order.
QStringList sectionNames(const QString &file);

// True when the list holds the key (ini comparison, without regard to case) or
// the value.
bool containsKeyOrValue(const QList<Entry> &list, const QString &key, const QString &value);

// A value that begins with "【" is a group heading; any other value names an
// entry with a text file.
bool isGroupHeading(const QString &value);

struct TreeNode
{
    QString key;
    QString name;
    QList<TreeNode> children;
    bool isHeading() const { return isGroupHeading(name); }
};

// The numbered category tree: every key of one character is a top-level group;
// under a node with key K, every later entry whose key begins with K and is two
// characters longer is a child, in file order; only top-level groups and group
// headings receive children.
QList<TreeNode> buildTree(const QList<Entry> &list);

// Entry text files: GBK, lines separated by CR LF, read and written whole.
// A missing file reads as no lines.
QStringList readEntryLines(const QString &path, bool *exists = nullptr);
bool writeEntryLines(const QString &path, const QStringList &lines, QString *error = nullptr);
// The text as one string with "\n" between lines (for text boxes and searches).
QString readEntryText(const QString &path, bool *exists = nullptr);

} // namespace KeyList

// The four libraries under the program folder.
enum class Library { Laws, CaseGuidance, TalkTemplates, DocumentTemplates };

namespace LibraryFiles {

QString folderName(Library lib);  // "法律法规", ...
QString sectionName(Library lib); // "法规类别", ...
QString folder(const QString &programFolder, Library lib);
QString indexFile(const QString &programFolder, Library lib); // folder + "/zdxx.ini"
// Whether a name can be used as a file name inside a library folder (no
// separators, no "." or "..", nothing that leaves the folder).
bool isUsableFileName(const QString &name);
// The entry file of a name: folder + name + ".txt" (document templates: folder
// + name as given). Empty when the name cannot be a file name.
QString entryFile(const QString &programFolder, Library lib, const QString &name);
// The stock answers offered by the editor: 提问模板/回答.txt.
QString stockAnswersFile(const QString &programFolder);

} // namespace LibraryFiles

// Sections of the dictionary file that hold remembered interviewer particulars
// rather than pick lists; the dictionary window does not offer them.
QStringList interviewerDictionarySections();
// Values of a dictionary section in file order (the pick lists of the windows).
QStringList dictionaryValues(const QString &dictionaryFile, const QString &section);
// The same from a dictionary file read once for several sections.
QStringList dictionaryValues(const IniDocument &dictionary, const QString &section);
