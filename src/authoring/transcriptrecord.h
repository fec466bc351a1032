#pragma once

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// One row of thxx as the editor reads and writes it.
struct TranscriptRecord
{
    QString id;           // row identity, empty before the first insert
    QString transcriptNo; // AJBH
    // The text columns by their lower-case names (ajmc, thlx, ..., thdx_jtcy).
    QMap<QString, QString> text;
    QDateTime start;      // thkssj
    QDateTime end;        // thjssj
    QDate birthDate;      // thdx_csrq
    std::optional<QDate> partyDate; // thdx_rdsj, none = NULL
    std::optional<QDate> workDate;  // thdx_gzsj, none = NULL
    QString body;         // thnr as stored (plain body or cipher text)
    int contentEncrypted = 0; // sfjm
    QString lockCheck;    // jmyz: check value of the lock password, empty when none
    QString userNo;       // cuserno

    QString value(const QString &column) const { return text.value(column); }
};

namespace TranscriptColumns {
// The text columns of thxx written by the editor, in the order of its statements.
QStringList textColumns();
} // namespace TranscriptColumns
