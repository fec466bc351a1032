#pragma once

#include "core/gbkcodec.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// An ini file with the Windows semantics: sections and keys are matched without
// regard to case (the first matching section and key win), the file order of
// sections, keys, comments and other lines is kept, a new key is appended at the
// end of its section, values are text. Files are GBK on disk; a file in UTF-8
// (with or without a byte-order mark) is read and written back as UTF-8.
class IniDocument
{
public:
    using Entry = QPair<QString, QString>;

    static IniDocument parse(const QString &text);
    // A missing or unreadable file gives an empty document.
    static IniDocument load(const QString &path);

    // A section name or key as it can stand in a file: line breaks and "="
    // removed, and no "[", "]" or ";" at its start (they would make it a
    // section line or a comment). Every lookup and write uses it; a name that
    // cleans to nothing is not written.
    static QString cleanName(const QString &name);

    QString value(const QString &section, const QString &key, const QString &defaultValue = {},
                  bool *found = nullptr) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    bool removeKey(const QString &section, const QString &key);
    bool removeSection(const QString &section);

    bool hasSection(const QString &section) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    QList<Entry> entries(const QString &section) const;

    QString toText() const;
    // Atomic: a failed or interrupted save leaves the old file whole.
    bool save(const QString &path, QString *error = nullptr) const;
    // The bytes save() would write to path, for callers that replace several
    // files together; false, with the reason, when save() would refuse.
    bool bytesForSave(const QString &path, QByteArray *bytes, QString *error = nullptr) const;

private:
    struct Line
    {
        enum Kind { Other, Section, Entry };
        Kind kind = Other;
        QString raw;   // the line as read (Other and Section lines are written back unchanged)
        QString name;  // section name or key
        QString value; // value of an entry
    };

    int findSection(const QString &section) const;
    int sectionEnd(int sectionLine) const;
    int findKey(int sectionLine, const QString &key) const;

    QList<Line> m_lines;
    Gbk::Encoding m_encoding = Gbk::Encoding::Gbk;
};
