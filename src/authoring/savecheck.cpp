#include "authoring/savecheck.h"

#include "core/utilities.h"

namespace SaveCheck {

namespace {

Result empty(Field f, const QString &what)
{
    Result r;
    r.field = f;
    r.message = what;
    r.tableEntry1 = true;
    return r;
}

Result fault(const QString &text)
{
    Result r;
    r.field = Field::IdCard;
    r.message = text;
    r.icon = MsgIcon::Error;
    return r;
}

} // namespace

Result check(const Input &in)
{
    if (in.transcriptName.trimmed().isEmpty())
        return empty(Field::TranscriptName, QStringLiteral("笔录名称"));
    if (in.subjectName.trimmed().isEmpty())
        return empty(Field::SubjectName, QStringLiteral("姓名"));
    const QString no = in.idCardNo.trimmed();
    if (no.isEmpty())
        return empty(Field::IdCard, QStringLiteral("身份证号"));
    if (!in.idCardCheck)
        return {};

    const QString numberFault = idCardNoFault(no, in.today);
    if (!numberFault.isEmpty()) {
        Result r = fault(numberFault);
        r.plain = true;
        return r;
    }

    const bool old = no.size() == 15;
    const QString birthInNumber = old ? no.mid(6, 6) : no.mid(6, 8);
    // A birth date left empty has nothing to disagree with.
    const QString birthChosen = in.birthDate.toString(old ? QStringLiteral("yyMMdd") : QStringLiteral("yyyyMMdd"));
    if (in.birthDate.isValid() && birthInNumber != birthChosen)
        return fault(QStringLiteral("身份证号中的出生日期与所选择的出生日期不一致，请确认！"));

    const QString sex = in.sex.trimmed();
    if (old || !sex.isEmpty()) {
        const int digits = (old ? no.mid(12, 3) : no.mid(14, 3)).toInt();
        const bool male = digits % 2 == 1;
        if ((male && sex != QStringLiteral("男")) || (!male && sex != QStringLiteral("女")))
            return fault(QStringLiteral("身份证号中的性别与所选择的性别不一致，请确认！"));
    }
    return {};
}

} // namespace SaveCheck
