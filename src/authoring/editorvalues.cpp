/*
 * Copies a transcript's header columns and the given body, field by field, into the values used
 * for printing. Nothing is looked up or checked here.
 */
#include "authoring/editorvalues.h"

TranscriptValues transcriptValuesOf(const TranscriptRecord &h, const QString &body)
{
    // Trims each column read through it, so stray blanks do not reach the printed form.
    auto t = [&h](const char16_t *column) { return h.value(QString::fromUtf16(column)).trimmed(); };
    TranscriptValues v;
    v.ajmc = t(u"ajmc");
    v.kind = t(u"thlb");
    v.thcs = t(u"thcs");
    v.start = h.start;
    v.end = h.end;
    v.thdd = t(u"thdd");
    v.thr_xm = t(u"thr");
    v.thr_zjhm = t(u"thr_zjhm");
    v.thr_dw = t(u"thr_dwzw");
    v.thr_zw = t(u"thr_zw");
    v.thr1_xm = t(u"thr1");
    v.thr1_zjhm = t(u"thr1_zjhm");
    v.thr1_dw = t(u"thr1_dw");
    v.thr1_zw = t(u"thr1_zw");
    v.jlr_xm = t(u"jlr");
    v.jlr_zjhm = t(u"jlr_zjhm");
    v.jlr_dw = t(u"jlr_dwzw");
    v.jlr_zw = t(u"jlr_zw");
    v.thdx_xm = t(u"thdx_xm");
    v.thdx_cym = t(u"thdx_cym");
    v.thdx_xb = t(u"thdx_xb");
    v.thdx_csrq = h.birthDate;
    v.thdx_nl = t(u"thdx_nl");
    // The field and column names differ here: thdx_sfzh is filled from thdx_sfzm.
    v.thdx_sfzh = t(u"thdx_sfzm");
    v.thdx_mz = t(u"thdx_mz");
    v.thdx_zzmm = t(u"thdx_zzmm");
    v.thdx_jg = t(u"thdx_jg");
    v.thdx_xl = t(u"thdx_xl");
    // A date that is not set becomes a null QDate, which isValid reports as false.
    v.thdx_gzsj = h.workDate.value_or(QDate());
    v.thdx_rdsj = h.partyDate.value_or(QDate());
    v.thdx_gzdw = t(u"thdx_gzdw");
    v.thdx_zw = t(u"thdx_zw");
    v.thdx_zj = t(u"thdx_zj");
    v.thdx_jtzz = t(u"thdx_jtzz");
    v.thdx_lxfs = t(u"thdx_lxfs");
    // Read directly and not through t, so blanks and line breaks at either end of this text are
    // kept.
    v.thdx_gzll = h.value(QStringLiteral("thdx_gzll"));
    v.thdx_rddb = t(u"thdx_rddb");
    v.body = body;
    return v;
}
