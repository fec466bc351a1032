#include "authoring/dictionaryhistory.h"

#include "core/inifile.h"
#include "core/transcriptfields.h"

#include <QDir>
#include <QFileInfo>

namespace DictionaryHistory {

namespace {

bool holdsValue(const IniDocument &dictionary, const QString &section, const QString &value)
{
    const QString v = value.trimmed();
    for (const auto &e : dictionary.entries(section))
        if (e.second.trimmed() == v)
            return true;
    return false;
}

} // namespace

QList<Write> writesAfterSave(const Transcript &t)
{
    QList<Write> out;
    auto v = [&t](const char16_t *column) { return TranscriptFields::text(t, column).trimmed(); };
    struct Person
    {
        const char16_t *name, *certificate, *unit, *post;
    };
    const Person people[] = {{u"thr", u"thr_zjhm", u"thr_dwzw", u"thr_zw"},
                             {u"thr1", u"thr1_zjhm", u"thr1_dw", u"thr1_zw"},
                             {u"jlr", u"jlr_zjhm", u"jlr_dwzw", u"jlr_zw"}};
    for (const Person &p : people) {
        const QString name = v(p.name);
        if (name.isEmpty())
            continue;
        out.append({QStringLiteral("谈话人"), name, name});
        const std::pair<const char16_t *, const char16_t *> parts[] = {
            {u"执法证号", p.certificate}, {u"单位", p.unit}, {u"职务", p.post}};
        for (const auto &[section, column] : parts)
            if (!v(column).isEmpty())
                out.append({QString::fromUtf16(section), name, v(column)});
    }
    const std::pair<const char16_t *, const char16_t *> lists[] = {
        {u"谈话地点", u"thdd"}, {u"民族", u"thdx_mz"}, {u"政治面貌", u"thdx_zzmm"}, {u"学历", u"thdx_xl"},
        {u"职级", u"thdx_zj"},  {u"性别", u"thdx_xb"}, {u"人大代表", u"thdx_rddb"}};
    for (const auto &[section, column] : lists)
        if (!v(column).isEmpty())
            out.append({QString::fromUtf16(section), v(column), v(column)});
    return out;
}

bool write(const QString &dictionaryFile, const QList<Write> &writes, QString *error)
{
    if (writes.isEmpty())
        return true;
    const QString dir = QFileInfo(dictionaryFile).absolutePath();
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("无法创建文件夹：") + dir;
        return false;
    }
    const bool exists = QFileInfo::exists(dictionaryFile);
    IniDocument dictionary = IniDocument::load(dictionaryFile);
    bool changed = false;
    QString badName;
    for (const Write &w : writes) {
        if (IniDocument::cleanName(w.key).isEmpty() || IniDocument::cleanName(w.section).isEmpty()) {
            badName = QStringLiteral("“%1”不能作为设置项的名称。").arg(w.key.trimmed());
            break;
        }
        bool found = false;
        const QString old = dictionary.value(w.section, w.key, {}, &found);
        if (found && old == w.value && exists)
            continue;
        // A pick-list value (key and value alike) that the list already holds
        // under another key (the shipped 1=男, 2=女) is not added again.
        if (!found && w.key == w.value && holdsValue(dictionary, w.section, w.value))
            continue;
        dictionary.setValue(w.section, w.key, w.value);
        changed = true;
    }
    if (changed && !dictionary.save(dictionaryFile, error))
        return false;
    if (!badName.isEmpty()) {
        if (error)
            *error = badName;
        return false;
    }
    return true;
}

Particulars interviewerParticulars(const QString &dictionaryFile, const QString &name)
{
    Particulars p;
    const QString n = name.trimmed();
    if (n.isEmpty())
        return p;
    // Only a line whose key is the name itself: a longer name that merely
    // contains it ("李张三" for "张三") belongs to someone else.
    const IniDocument dictionary = IniDocument::load(dictionaryFile);
    auto lastFor = [&](const QString &section, QString *target) {
        for (const auto &e : dictionary.entries(section))
            if (e.first.trimmed() == n)
                *target = e.second;
    };
    lastFor(QStringLiteral("执法证号"), &p.certificateNo);
    lastFor(QStringLiteral("单位"), &p.unit);
    lastFor(QStringLiteral("职务"), &p.post);
    return p;
}

} // namespace DictionaryHistory
