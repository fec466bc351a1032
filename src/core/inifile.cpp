/*
 * Holds an ini file as a flat list of lines and answers lookups, edits and saves from that list. A
 * section is the run from its header line up to the next header, so a key is found by locating the
 * header first and then scanning that run. Each line carries its raw text beside the name and
 * value taken from it. Lookups use name and value, while toText() writes raw alone, so an edit has
 * to change both. load() also remembers the encoding, which matters when the document is later
 * saved to a path where no file exists yet.
 */
#include "core/inifile.h"

#include "core/gbkcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Takes off one pair of equal quotes, so "a" in double quotes gives a, and two quotes alone give
// an empty value. The size check keeps a single quote character from counting as its own partner.
QString unquote(const QString &v)
{
    if (v.size() >= 2) {
        const QChar first = v.front();
        if ((first == u'"' || first == u'\'') && v.back() == first)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

// A value is one line in the file: line breaks cannot be stored and become blanks.
QString oneLine(const QString &v)
{
    QString out = v;
    // Must come before the single replacements, or a Windows line break would become two blanks
    // instead of one.
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(u'\r', u' ');
    out.replace(u'\n', u' ');
    return out;
}

} // namespace

IniDocument IniDocument::parse(const QString &text)
{
    IniDocument doc;
    const QStringList lines = text.split(u'\n');
    doc.m_lines.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        // Splitting at "\n" leaves the "\r" of a Windows line end on the line. toText() adds
        // "\r\n" itself, so a kept "\r" would be doubled on saving.
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        if (i == lines.size() - 1 && raw.isEmpty())
            break; // text ended with a line break
        Line line;
        line.raw = raw;
        const QString t = raw.trimmed();
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            line.kind = Line::Section;
            // t starts with "[", so close is either -1 or at least 1. "[Login] x" and the unclosed
            // "[Login" both give the name "Login".
            line.name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
        } else if (!t.startsWith(u';') && t.contains(u'=')) {
            // Only the first "=" separates: "a=b=c" gives the key "a" and the value "b=c". Lines
            // that are neither a header nor an entry stay Other and survive through raw alone.
            const qsizetype eq = t.indexOf(u'=');
            line.kind = Line::Entry;
            line.name = t.left(eq).trimmed();
            line.value = unquote(t.mid(eq + 1).trimmed());
        }
        doc.m_lines.append(line);
    }
    return doc;
}

IniDocument IniDocument::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    const Gbk::Encoding encoding = Gbk::detectEncoding(bytes);
    IniDocument doc = parse(Gbk::decode(bytes, encoding));
    // parse() returns a document with the default encoding, so the detected one is set afterwards.
    doc.m_encoding = encoding;
    return doc;
}

QString IniDocument::cleanName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'\r' || c == u'\n' || c == u'=' || c == u']')
            continue;
        out += c;
    }
    // The leading characters are skipped after the filter above, because dropping a character can
    // bring a "[" to the front: "=[x]" becomes "[x" and then "x".
    qsizetype start = 0;
    while (start < out.size() && (out[start] == u'[' || out[start] == u';' || out[start].isSpace()))
        ++start;
    return out.mid(start).trimmed();
}

// Gives the index of the header line, or -1. The index holds only until lines are inserted or
// removed.
int IniDocument::findSection(const QString &section) const
{
    const QString s = cleanName(section);
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Section && m_lines[i].name.compare(s, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// One past the section's last line, which is the next header or, for the last section, the size of
// the list.
int IniDocument::sectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < m_lines.size() && m_lines[i].kind != Line::Section)
        ++i;
    return i;
}

int IniDocument::findKey(int sectionLine, const QString &key) const
{
    const QString k = cleanName(key);
    const int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::Entry && m_lines[i].name.compare(k, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniDocument::value(const QString &section, const QString &key, const QString &defaultValue, bool *found) const
{
    const int s = findSection(section);
    const int k = s < 0 ? -1 : findKey(s, key);
    // found lets a caller tell a key stored with an empty value from a missing key.
    if (found)
        *found = k >= 0;
    return k < 0 ? defaultValue : m_lines[k].value;
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString k = cleanName(key);
    const QString name = cleanName(section);
    if (k.isEmpty() || name.isEmpty())
        return;
    const QString v = oneLine(value);
    int s = findSection(section);
    if (s < 0) {
        Line head;
        head.kind = Line::Section;
        head.name = name;
        head.raw = u'[' + head.name + u']';
        m_lines.append(head);
        // The new header is the last line, so the code below finds no key and inserts right after
        // it.
        s = m_lines.size() - 1;
    }
    const int existing = findKey(s, k);
    if (existing >= 0) {
        Line &line = m_lines[existing];
        line.value = v;
        // raw is rebuilt because only raw is saved. The key keeps its spelling from the file, but
        // blanks and quotes around the old value are gone.
        line.raw = line.name + u'=' + v;
        return;
    }
    // Append after the last non-blank line of the section.
    int at = sectionEnd(s);
    // With the header at 0, an entry at 1, a blank at 2 and the next header at 3, at goes from 3
    // to 2, so the blank line still separates the sections. It stops at s + 1 and never passes the
    // header.
    while (at > s + 1 && m_lines[at - 1].raw.trimmed().isEmpty())
        --at;
    Line entry;
    entry.kind = Line::Entry;
    entry.name = k;
    entry.value = v;
    entry.raw = k + u'=' + v;
    m_lines.insert(at, entry);
}

bool IniDocument::removeKey(const QString &section, const QString &key)
{
    const int s = findSection(section);
    const int k = s < 0 ? -1 : findKey(s, key);
    if (k < 0)
        return false;
    m_lines.removeAt(k);
    return true;
}

bool IniDocument::removeSection(const QString &section)
{
    const int s = findSection(section);
    if (s < 0)
        return false;
    // Comments and blank lines up to the next header go together with the section.
    m_lines.remove(s, sectionEnd(s) - s);
    return true;
}

bool IniDocument::hasSection(const QString &section) const
{
    return findSection(section) >= 0;
}

QStringList IniDocument::sections() const
{
    QStringList out;
    for (const Line &l : m_lines) {
        if (l.kind != Line::Section)
            continue;
        bool seen = false;
        // Headers that differ only in case are listed once, in the spelling that comes first.
        for (const QString &s : std::as_const(out))
            seen = seen || s.compare(l.name, Qt::CaseInsensitive) == 0;
        if (!seen)
            out.append(l.name);
    }
    return out;
}

QStringList IniDocument::keys(const QString &section) const
{
    QStringList out;
    for (const Entry &e : entries(section))
        out.append(e.first);
    return out;
}

QList<IniDocument::Entry> IniDocument::entries(const QString &section) const
{
    QList<Entry> out;
    const int s = findSection(section);
    if (s < 0)
        return out;
    const int end = sectionEnd(s);
    QSet<QString> seen;
    for (int i = s + 1; i < end; ++i) {
        if (m_lines[i].kind != Line::Entry)
            continue;
        // A key written twice counts once, with its first value, as the Windows reader does.
        const QString folded = m_lines[i].name.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        out.append({m_lines[i].name, m_lines[i].value});
    }
    return out;
}

QString IniDocument::toText() const
{
    QString out;
    for (const Line &l : m_lines) {
        out += l.raw;
        // Every line gets "\r\n", even where the text read had a bare "\n" or no break at the end.
        out += QStringLiteral("\r\n");
    }
    return out;
}

bool IniDocument::save(const QString &path, QString *error) const
{
    QByteArray bytes;
    return bytesForSave(path, &bytes, error) && Gbk::writeFileAtomically(path, bytes, error);
}

// For an existing file the encoding is settled from the file at path, not from m_encoding.
// m_encoding counts only for a new file: it is what load() detected, or GBK for a document made
// otherwise.
bool IniDocument::bytesForSave(const QString &path, QByteArray *bytes, QString *error) const
{
    // An existing file is rewritten in its own encoding, and not at all when
    // it cannot be read without loss.
    if (QFileInfo::exists(path))
        return Gbk::encodeForFile(path, toText(), bytes, error);
    *bytes = Gbk::encode(toText(), m_encoding);
    return true;
}
