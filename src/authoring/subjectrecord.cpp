#include "authoring/subjectrecord.h"

#include "core/transcriptfields.h"
#include "subjects/persons.h"

namespace SubjectRecord {

namespace {

// The subject columns of thxx and the fields of a person, in one table.
struct Column
{
    const char16_t *name;
    QString PersonRecord::*field;
};
const Column kColumns[] = {
    {u"thdx_xm", &PersonRecord::xm},     {u"thdx_cym", &PersonRecord::cym},   {u"thdx_xb", &PersonRecord::xb},
    {u"thdx_xl", &PersonRecord::xl},     {u"thdx_nl", &PersonRecord::nl},     {u"thdx_mz", &PersonRecord::mz},
    {u"thdx_zzmm", &PersonRecord::zzmm}, {u"thdx_jg", &PersonRecord::jg},     {u"thdx_gj", &PersonRecord::gj},
    {u"thdx_sfzm", &PersonRecord::sfzm}, {u"thdx_zw", &PersonRecord::zw},     {u"thdx_jtzz", &PersonRecord::jtzz},
    {u"thdx_lxfs", &PersonRecord::lxfs}, {u"thdx_gzdw", &PersonRecord::gzdw}, {u"thdx_zj", &PersonRecord::zj},
    {u"thdx_rddb", &PersonRecord::rddb}, {u"thdx_gzll", &PersonRecord::gzll}, {u"thdx_jtcy", &PersonRecord::jtcy},
};

QString oneLine(QString v)
{
    v.remove(QStringLiteral("\r\n"));
    v.remove(u'\n');
    v.remove(u'\r');
    return v;
}

Found toFound(const PersonRecord &p)
{
    Found f;
    f.personNo = p.rybh.trimmed();
    for (const Column &c : kColumns) {
        const QString &v = p.*(c.field);
        if (!v.isNull()) // NULL columns leave their box alone
            f.text.insert(QString::fromUtf16(c.name), v);
    }
    if (p.csrq.isValid())
        f.birthDate = p.csrq;
    if (p.rdsj.isValid())
        f.partyDate = p.rdsj;
    if (p.gzsj.isValid())
        f.workDate = p.gzsj;
    return f;
}

} // namespace

bool upsert(QSqlDatabase db, const Transcript &t, const QString &adminNo, [[maybe_unused]] const QDateTime &now,
            QString *personNo, QString *error)
{
    PersonRecord p;
    for (const Column &c : kColumns)
        p.*(c.field) = TranscriptFields::text(t, c.name).trimmed();
    // Post, address and contact are kept on one line, as in thxx.
    p.zw = oneLine(p.zw);
    p.jtzz = oneLine(p.jtzz);
    p.lxfs = oneLine(p.lxfs);
    p.csrq = t.subject.birthDate;
    p.rdsj = t.subject.partyDate.value_or(QDate());
    p.gzsj = t.subject.workDate.value_or(QDate());
    if (!upsertPerson(db, adminNo, p, error))
        return false;
    *personNo = p.rybh.trimmed();
    return true;
}

std::optional<Found> findByPersonNo(QSqlDatabase db, const QString &personNo, QString *error)
{
    PersonRecord p;
    bool found = false;
    if (!findPersonByNumber(db, personNo.trimmed(), &p, &found, error) || !found)
        return std::nullopt;
    return toFound(p);
}

std::optional<Found> findByIdCard(QSqlDatabase db, const QString &idCardNo, QString *error)
{
    PersonRecord p;
    bool found = false;
    if (!findPersonByIdCard(db, idCardNo.trimmed(), &p, &found, error) || !found)
        return std::nullopt;
    return toFound(p);
}

} // namespace SubjectRecord
