#include "printing/reportvalues.h"

namespace {

QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy年M月d日")) : QString();
}

QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.time().toString(QStringLiteral("H时m分")) : QString();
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

QHash<QString, QString> reportVariables(const TranscriptValues &v)
{
    QHash<QString, QString> h;
    const QString startText = dateText(v.start.date()) + timeText(v.start);
    const QString endText = dateText(v.end.date()) + timeText(v.end);
    h[QStringLiteral("thsj")] = startText + QStringLiteral(" 至 ") + endText;
    h[QStringLiteral("thkssj")] = startText;
    h[QStringLiteral("thjssj")] = endText;
    auto parts = [&h](const QDateTime &t, const QString &p) {
        const bool ok = t.isValid();
        h[QStringLiteral("thsj_") + p + u'n'] = ok ? QString::number(t.date().year()) : QString();
        h[QStringLiteral("thsj_") + p + u'y'] = ok ? QString::number(t.date().month()) : QString();
        h[QStringLiteral("thsj_") + p + u'r'] = ok ? QString::number(t.date().day()) : QString();
        h[QStringLiteral("thsj_") + p + u's'] = ok ? QString::number(t.time().hour()) : QString();
        h[QStringLiteral("thsj_") + p + u'f'] = ok ? QString::number(t.time().minute()) : QString();
    };
    parts(v.start, QStringLiteral("k"));
    parts(v.end, QStringLiteral("d"));
    h[QStringLiteral("thdd")] = v.thdd;
    auto person = [&h](const QString &p, const QString &xm, const QString &zjhm, const QString &dw, const QString &zw) {
        h[p + QStringLiteral("_xm")] = xm;
        h[p + QStringLiteral("_zjhm")] = zjhm;
        h[p + QStringLiteral("_dw")] = dw;
        h[p + QStringLiteral("_zw")] = zw;
        h[p + QStringLiteral("_dwzw")] = joinTwo(dw, zw, QStringLiteral(" "));
    };
    person(QStringLiteral("thr"), v.thr_xm, v.thr_zjhm, v.thr_dw, v.thr_zw);
    person(QStringLiteral("thr1"), v.thr1_xm, v.thr1_zjhm, v.thr1_dw, v.thr1_zw);
    person(QStringLiteral("jlr"), v.jlr_xm, v.jlr_zjhm, v.jlr_dw, v.jlr_zw);
    const QString both = QStringLiteral("、");
    person(QStringLiteral("gthr"), joinTwo(v.thr_xm, v.thr1_xm, both), joinTwo(v.thr_zjhm, v.thr1_zjhm, both),
           joinTwo(v.thr_dw, v.thr1_dw, both), joinTwo(v.thr_zw, v.thr1_zw, both));
    h[QStringLiteral("gthr_dwzw")] = joinTwo(h[QStringLiteral("thr_dwzw")], h[QStringLiteral("thr1_dwzw")], both);
    h[QStringLiteral("thdx_xm")] = v.thdx_xm;
    h[QStringLiteral("thdx_cym")] = v.thdx_cym;
    h[QStringLiteral("thdx_xb")] = v.thdx_xb;
    h[QStringLiteral("thdx_csny")] =
        v.thdx_csrq.isValid() ? v.thdx_csrq.toString(QStringLiteral("yyyy年M月")) : QString();
    h[QStringLiteral("thdx_csrq")] = dateText(v.thdx_csrq);
    h[QStringLiteral("thdx_nl")] = v.thdx_nl;
    h[QStringLiteral("thdx_sfzh")] = v.thdx_sfzh;
    h[QStringLiteral("thdx_mz")] = v.thdx_mz;
    h[QStringLiteral("thdx_zzmm")] = v.thdx_zzmm;
    h[QStringLiteral("thdx_jg")] = v.thdx_jg;
    h[QStringLiteral("thdx_xl")] = v.thdx_xl;
    h[QStringLiteral("thdx_gzsj")] = dateText(v.thdx_gzsj);
    h[QStringLiteral("thdx_rdsj")] = dateText(v.thdx_rdsj);
    h[QStringLiteral("thdx_gzdw")] = v.thdx_gzdw;
    h[QStringLiteral("thdx_zw")] = v.thdx_zw;
    h[QStringLiteral("thdx_zj")] = v.thdx_zj;
    h[QStringLiteral("thdx_gzdwzw")] = joinTwo(v.thdx_gzdw, v.thdx_zw, QStringLiteral(" "));
    h[QStringLiteral("thdx_jtzz")] = v.thdx_jtzz;
    h[QStringLiteral("thdx_lxfs")] = v.thdx_lxfs;
    h[QStringLiteral("thdx_gzll")] = v.thdx_gzll;
    h[QStringLiteral("thdx_rddb")] = v.thdx_rddb;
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
