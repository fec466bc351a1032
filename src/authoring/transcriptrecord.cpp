#include "authoring/transcriptrecord.h"

namespace TranscriptColumns {

QStringList textColumns()
{
    return {
        QStringLiteral("ajmc"),      QStringLiteral("thlx"),      QStringLiteral("rylx"),
        QStringLiteral("thcs"),      QStringLiteral("thdd"),      QStringLiteral("thr"),
        QStringLiteral("thr1"),      QStringLiteral("jlr"),       QStringLiteral("thr_zjhm"),
        QStringLiteral("thr1_zjhm"), QStringLiteral("jlr_zjhm"),  QStringLiteral("thr_dwzw"),
        QStringLiteral("thr1_dw"),   QStringLiteral("jlr_dwzw"),  QStringLiteral("thr_zw"),
        QStringLiteral("thr1_zw"),   QStringLiteral("jlr_zw"),    QStringLiteral("thdx_xm"),
        QStringLiteral("thdx_cym"),  QStringLiteral("thdx_xb"),   QStringLiteral("thdx_xl"),
        QStringLiteral("thdx_nl"),   QStringLiteral("thdx_mz"),   QStringLiteral("thdx_zzmm"),
        QStringLiteral("thdx_jg"),   QStringLiteral("thdx_gj"),   QStringLiteral("thdx_sfzm"),
        QStringLiteral("thdx_zw"),   QStringLiteral("thdx_zj"),   QStringLiteral("thdx_gzdw"),
        QStringLiteral("thdx_jtzz"), QStringLiteral("thdx_lxfs"), QStringLiteral("thdx_rddb"),
        QStringLiteral("thdx_gzll"), QStringLiteral("thdx_jtcy"), QStringLiteral("thlb"),
    };
}

} // namespace TranscriptColumns
