#include "printing/reportvalues.h"

#include "core/transcriptfields.h"

namespace {

QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy年M月d日")) : QString();
}

QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.time().toString(QStringLiteral("H时m分")) : QString();
}

QString dateTimeText(const QDateTime &t)
{
    return dateText(t.date()) + timeText(t);
}

QString joinTwo(const QString &a, const QString &b, const QString &sep)
{
    const QString x = a.trimmed(), y = b.trimmed();
    if (x.isEmpty())
        return y;
    if (y.isEmpty())
        return x;
    return x + sep + y;
}

} // namespace

QHash<QString, QString> reportVariables(const Transcript &t)
{
    using TranscriptFields::Kind;
    QHash<QString, QString> h;
    for (const TranscriptFields::Field &f : TranscriptFields::all()) {
        if (f.variable.isEmpty())
            continue;
        switch (f.kind) {
        case Kind::Text:
            h[f.variable] = f.value<QString>(t);
            break;
        case Kind::Date:
            h[f.variable] = dateText(f.value<QDate>(t));
            break;
        case Kind::OptionalDate:
            h[f.variable] = dateText(f.value<std::optional<QDate>>(t).value_or(QDate()));
            break;
        case Kind::DateTime:
            h[f.variable] = dateTimeText(f.value<QDateTime>(t));
            break;
        case Kind::Body:
        case Kind::Flag:
            break;
        }
    }
    h[QStringLiteral("thsj")] = dateTimeText(t.start) + QStringLiteral(" 至 ") + dateTimeText(t.end);
    auto parts = [&h](const QDateTime &time, const QString &p) {
        const bool ok = time.isValid();
        h[QStringLiteral("thsj_") + p + u'n'] = ok ? QString::number(time.date().year()) : QString();
        h[QStringLiteral("thsj_") + p + u'y'] = ok ? QString::number(time.date().month()) : QString();
        h[QStringLiteral("thsj_") + p + u'r'] = ok ? QString::number(time.date().day()) : QString();
        h[QStringLiteral("thsj_") + p + u's'] = ok ? QString::number(time.time().hour()) : QString();
        h[QStringLiteral("thsj_") + p + u'f'] = ok ? QString::number(time.time().minute()) : QString();
    };
    parts(t.start, QStringLiteral("k"));
    parts(t.end, QStringLiteral("d"));
    const QString both = QStringLiteral("、");
    auto unitAndPost = [&h](const QString &p, const QString &unit, const QString &post) {
        h[p + QStringLiteral("_dwzw")] = joinTwo(unit, post, QStringLiteral(" "));
    };
    unitAndPost(QStringLiteral("thr"), t.interviewer.unit, t.interviewer.post);
    unitAndPost(QStringLiteral("thr1"), t.secondInterviewer.unit, t.secondInterviewer.post);
    unitAndPost(QStringLiteral("jlr"), t.recorder.unit, t.recorder.post);
    const TalkOfficial &a = t.interviewer, &b = t.secondInterviewer;
    h[QStringLiteral("gthr_xm")] = joinTwo(a.name, b.name, both);
    h[QStringLiteral("gthr_zjhm")] = joinTwo(a.idNumber, b.idNumber, both);
    h[QStringLiteral("gthr_dw")] = joinTwo(a.unit, b.unit, both);
    h[QStringLiteral("gthr_zw")] = joinTwo(a.post, b.post, both);
    h[QStringLiteral("gthr_dwzw")] = joinTwo(h[QStringLiteral("thr_dwzw")], h[QStringLiteral("thr1_dwzw")], both);
    const QDate birth = t.subject.birthDate;
    h[QStringLiteral("thdx_csny")] = birth.isValid() ? birth.toString(QStringLiteral("yyyy年M月")) : QString();
    h[QStringLiteral("thdx_gzdwzw")] = joinTwo(t.subject.workUnit, t.subject.post, QStringLiteral(" "));
    return h;
}

QString expandField(const QString &field, const QHash<QString, QString> &variables)
{
    QString out;
    qsizetype i = 0;
    while (i < field.size()) {
        const qsizetype open = field.indexOf(u'[', i);
        if (open < 0) {
            out += field.mid(i);
            break;
        }
        const qsizetype close = field.indexOf(u']', open + 1);
        if (close < 0) {
            out += field.mid(i);
            break;
        }
        out += field.mid(i, open - i);
        out += variables.value(field.mid(open + 1, close - open - 1).trimmed().toLower());
        i = close + 1;
    }
    return out;
}
