#include "authoring/dictionaryhistory.h"

#include "core/inifile.h"
#include "core/transcriptfields.h"

namespace DictionaryHistory {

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
