#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

// The values of a transcript that the printed pages show: the particulars of
// the talk and of the person talked to, as the editor holds them.
struct TranscriptValues
{
    QString ajmc;   // case title
    QString kind;   // transcript kind (THLB)
    QString thcs;   // talk count
    QDateTime start, end;
    QString thdd;
    QString thr_xm, thr_zjhm, thr_dw, thr_zw;
    QString thr1_xm, thr1_zjhm, thr1_dw, thr1_zw;
    QString jlr_xm, jlr_zjhm, jlr_dw, jlr_zw;
    QString thdx_xm, thdx_cym, thdx_xb;
    QDate thdx_csrq;
    QString thdx_nl, thdx_sfzh, thdx_mz, thdx_zzmm, thdx_jg, thdx_xl;
    QDate thdx_gzsj, thdx_rdsj; // invalid: the date box is not ticked
    QString thdx_gzdw, thdx_zw, thdx_zj;
    QString thdx_jtzz, thdx_lxfs, thdx_gzll, thdx_rddb;
    QString body; // question/answer text, one paragraph per line
};

// The report variables answered for the particulars block, by lower-case name.
QHash<QString, QString> reportVariables(const TranscriptValues &v);
// A field of a particulars item with every [name] replaced by its value
// (names compared in lower case; unknown names give nothing).
QString expandField(const QString &field, const QHash<QString, QString> &variables);
