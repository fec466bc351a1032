#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// An interviewer or the recorder of a talk.
struct TalkOfficial
{
    QString name;     // thr / thr1 / jlr
    QString idNumber; // *_zjhm: the official's credential number
    QString unit;     // thr_dwzw / thr1_dw / jlr_dwzw
    QString post;     // *_zw

    friend bool operator==(const TalkOfficial &, const TalkOfficial &) = default;
};

// The person talked to (the thdx_ columns of thxx).
struct TalkSubject
{
    QString name;                   // thdx_xm
    QString formerName;             // thdx_cym
    QString sex;                    // thdx_xb
    QString education;              // thdx_xl
    QDate birthDate;                // thdx_csrq
    QString age;                    // thdx_nl
    QString ethnicGroup;            // thdx_mz
    QString politicalStatus;        // thdx_zzmm
    QString nativePlace;            // thdx_jg
    QString nationality;            // thdx_gj
    QString idCardNo;               // thdx_sfzm
    QString post;                   // thdx_zw
    QString workUnit;               // thdx_gzdw
    QString rank;                   // thdx_zj
    std::optional<QDate> partyDate; // thdx_rdsj, none = NULL
    std::optional<QDate> workDate;  // thdx_gzsj, none = NULL
    QString workHistory;            // thdx_gzll
    QString homeAddress;            // thdx_jtzz
    QString contact;                // thdx_lxfs
    QString deputyStatus;           // thdx_rddb
    QString family;                 // thdx_jtcy

    friend bool operator==(const TalkSubject &, const TalkSubject &) = default;
};

// One transcript: a row of thxx with its header, the person talked to, the
// body and its lock. TranscriptFields maps every member to its column and to
// its names in the exchange formats, the report and the Word templates.
struct Transcript
{
    QString rowId;   // id, empty before the first insert
    QString ownerNo; // cuserno

    QString number;                 // AJBH, empty until a number is allocated
    QString title;                  // ajmc
    QString category;               // thlb: the transcript kind (谈话笔录, 询问笔录, ...)
    QString talkType;               // thlx
    QString personType;             // rylx
    QString count;                  // thcs: the how-many-th talk, as typed
    QDateTime start;                // thkssj
    QDateTime end;                  // thjssj
    QString place;                  // thdd
    TalkOfficial interviewer;       // thr, thr_zjhm, thr_dwzw, thr_zw
    TalkOfficial secondInterviewer; // thr1, thr1_zjhm, thr1_dw, thr1_zw
    TalkOfficial recorder;          // jlr, jlr_zjhm, jlr_dwzw, jlr_zw
    TalkSubject subject;

    // The body in the clear, one paragraph per entry. Empty while enciphered.
    QStringList paragraphs;
    bool enciphered = false; // sfjm
    QString cipherText;      // thnr while enciphered
    QString lockCheck;       // jmyz: check value of the lock password, empty when none

    // The paragraphs joined by CR LF, and back (an empty text has no paragraph).
    QString bodyText() const;
    void setBodyText(const QString &text);
    // What thnr holds: the cipher text while enciphered, else the body text.
    QString storedBody() const;
    void setStoredBody(const QString &stored);

    friend bool operator==(const Transcript &, const Transcript &) = default;
};
