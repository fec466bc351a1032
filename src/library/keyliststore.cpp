#include "library/keyliststore.h"

#include "core/gbkcodec.h"
#include "core/inifile.h"
#include "core/utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace KeyList {

namespace {

void addChildren(TreeNode &parent, const QList<Entry> &list, qsizetype parentIndex)
{
    for (qsizetype i = parentIndex + 1; i < list.size(); ++i) {
        const Entry &e = list[i];
        if (e.key.size() != parent.key.size() + 2 || !e.key.startsWith(parent.key))
            continue;
        TreeNode child{e.key, e.value, {}};
        if (child.isHeading())
            addChildren(child, list, i);
        parent.children.append(child);
    }
}

} // namespace

QList<Entry> readList(const QString &file, const QString &section)
{
    QList<Entry> out;
    const auto pairs = IniDocument::load(file).entries(section);
    out.reserve(pairs.size());
    for (const auto &p : pairs)
        out.append({p.first, p.second});
    return out;
}

bool writeEntry(const QString &file, const QString &section, const QString &key, const QString &value, QString *error)
{
    const QString dir = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = u"无法创建文件夹："_s + dir;
        return false;
    }
    return writeIni(file, section, key, value, error);
}

bool deleteEntry(const QString &file, const QString &section, const QString &key, QString *error)
{
    return deleteIniKey(file, section, key, error); // a missing file has no key: nothing is written
}

QStringList sectionNames(const QString &file)
{
    return readIniSections(file);
}

bool containsKeyOrValue(const QList<Entry> &list, const QString &key, const QString &value)
{
    for (const Entry &e : list) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0 || e.value == value)
            return true;
    }
    return false;
}

bool isGroupHeading(const QString &value)
{
    return value.startsWith(u"【"_s);
}

QList<TreeNode> buildTree(const QList<Entry> &list)
{
    QList<TreeNode> roots;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].key.size() != 1)
            continue;
        TreeNode node{list[i].key, list[i].value, {}};
        addChildren(node, list, i);
        roots.append(node);
    }
    return roots;
}

QStringList readEntryLines(const QString &path, bool *exists)
{
    bool ok = false;
    QString text = Gbk::readTextFile(path, &ok);
    if (exists)
        *exists = ok;
    if (!ok || text.isEmpty())
        return {};
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

QString readEntryText(const QString &path, bool *exists)
{
    // readEntryLines() joined with "\n", without building the list of lines
    // (the searches read megabytes of text through here).
    bool ok = false;
    const QByteArray bytes = Gbk::readFileBytes(path, &ok);
    if (exists)
        *exists = ok;
    return ok ? Gbk::decodeLines(bytes) : QString();
}

bool writeEntryLines(const QString &path, const QStringList &lines, QString *error)
{
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    return Gbk::writeTextFile(path, text, error);
}

} // namespace KeyList

namespace LibraryFiles {

QString folderName(Library lib)
{
    switch (lib) {
    case Library::Laws:
        return u"法律法规"_s;
    case Library::CaseGuidance:
        return u"类案指导"_s;
    case Library::TalkTemplates:
        return u"提问模板"_s;
    case Library::DocumentTemplates:
        return u"呈报模板"_s;
    }
    return {};
}

QString sectionName(Library lib)
{
    switch (lib) {
    case Library::Laws:
        return u"法规类别"_s;
    case Library::CaseGuidance:
        return u"典型类案"_s;
    case Library::TalkTemplates:
        return u"谈话类型"_s;
    case Library::DocumentTemplates:
        return u"文书呈请类别"_s;
    }
    return {};
}

QString folder(const QString &programFolder, Library lib)
{
    return QDir(programFolder).filePath(folderName(lib));
}

QString indexFile(const QString &programFolder, Library lib)
{
    return QDir(folder(programFolder, lib)).filePath(u"zdxx.ini"_s);
}

bool isUsableFileName(const QString &name)
{
    const QString t = name.trimmed();
    if (t.isEmpty() || t == u"."_s || t == u".."_s)
        return false;
    for (const QChar c : t) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QString entryFile(const QString &programFolder, Library lib, const QString &name)
{
    if (!isUsableFileName(name))
        return {};
    const QString file = lib == Library::DocumentTemplates ? name : name + u".txt"_s;
    return QDir(folder(programFolder, lib)).filePath(file);
}

QString stockAnswersFile(const QString &programFolder)
{
    return QDir(folder(programFolder, Library::TalkTemplates)).filePath(u"回答.txt"_s);
}

} // namespace LibraryFiles

QStringList interviewerDictionarySections()
{
    return {u"谈话人"_s, u"单位"_s, u"执法证号"_s, u"职务"_s};
}

QStringList dictionaryValues(const QString &dictionaryFile, const QString &section)
{
    return dictionaryValues(IniDocument::load(dictionaryFile), section);
}

QStringList dictionaryValues(const IniDocument &dictionary, const QString &section)
{
    QStringList out;
    for (const auto &e : dictionary.entries(section))
        out.append(e.second);
    return out;
}
