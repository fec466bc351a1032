#include "authoring/questiontemplate.h"

#include "core/gbkcodec.h"
#include "core/transcriptfields.h"

#include <algorithm>

namespace {

const QString kAnswerFull = QStringLiteral("答：");
const QString kAnswerHalf = QStringLiteral("答:");
const QString kComma = QStringLiteral("，");
const QString kStop = QStringLiteral("。");
const QString kUnknown = QStringLiteral("XXX");

QString longDate(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy年M月d日")) : QString();
}
QString yearMonth(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy年M月")) : QString();
}
QString yearOnly(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy年")) : QString();
}
QDate optionalDate(const std::optional<QDate> &d)
{
    return d ? *d : QDate();
}

QString field(const TalkParticulars &p, const char16_t *column)
{
    return TranscriptFields::text(p.header, column).trimmed();
}

QString joined(const QString &a, const QString &b)
{
    if (!a.isEmpty() && !b.isEmpty())
        return a + QStringLiteral("、") + b;
    return a.isEmpty() ? b : a;
}

struct Placeholder
{
    QString name;
    QString value;
};

// The unit, place, interviewer and transcript-name placeholders.
QList<Placeholder> talkPlaceholders(const TalkParticulars &p, bool transcriptName)
{
    QList<Placeholder> list = {
        {QStringLiteral("#DWQC"), p.unitName.trimmed()},
        {QStringLiteral("#DWJC"), p.unitShortName.trimmed()},
        {QStringLiteral("#DW"), p.unitName.trimmed()},
        {QStringLiteral("#THDD"), field(p, u"thdd")},
        {QStringLiteral("#THR_XM"), field(p, u"thr")},
        {QStringLiteral("#THR_ZJHM"), field(p, u"thr_zjhm")},
        {QStringLiteral("#THR_DW"), field(p, u"thr_dwzw")},
        {QStringLiteral("#THR_ZW"), field(p, u"thr_zw")},
        {QStringLiteral("#THR1_XM"), field(p, u"thr1")},
        {QStringLiteral("#THR1_ZJHM"), field(p, u"thr1_zjhm")},
        {QStringLiteral("#THR1_DW"), field(p, u"thr1_dw")},
        {QStringLiteral("#THR1_ZW"), field(p, u"thr1_zw")},
        {QStringLiteral("#JLR_XM"), field(p, u"jlr")},
        {QStringLiteral("#JLR_ZJHM"), field(p, u"jlr_zjhm")},
        {QStringLiteral("#JLR_DW"), field(p, u"jlr_dwzw")},
        {QStringLiteral("#JLR_ZW"), field(p, u"jlr_zw")},
        {QStringLiteral("#GTHR_XM"), joined(field(p, u"thr"), field(p, u"thr1"))},
        {QStringLiteral("#GTHR_DW"), joined(field(p, u"thr_dwzw"), field(p, u"thr1_dw"))},
        {QStringLiteral("#GTHR_ZW"), joined(field(p, u"thr_zw"), field(p, u"thr1_zw"))},
        {QStringLiteral("#GTHR_ZJHM"), joined(field(p, u"thr_zjhm"), field(p, u"thr1_zjhm"))},
    };
    if (transcriptName)
        list.append({QStringLiteral("#BLMC"), field(p, u"ajmc")});
    return list;
}

QList<Placeholder> subjectPlaceholders(const TalkParticulars &p, bool birthYear)
{
    const TalkSubject &h = p.header.subject;
    QList<Placeholder> list = {
        {QStringLiteral("#THDX_XM"), field(p, u"thdx_xm")},
        {QStringLiteral("#THDX_CYM"), field(p, u"thdx_cym")},
        {QStringLiteral("#THDX_XB"), field(p, u"thdx_xb")},
        {QStringLiteral("#THDX_XL"), field(p, u"thdx_xl")},
        {QStringLiteral("#THDX_NL"), field(p, u"thdx_nl")},
        {QStringLiteral("#THDX_MZ"), field(p, u"thdx_mz")},
        {QStringLiteral("#THDX_ZZMM"), field(p, u"thdx_zzmm")},
        {QStringLiteral("#THDX_JG"), field(p, u"thdx_jg")},
        {QStringLiteral("#THDX_SFZH"), field(p, u"thdx_sfzm")},
        {QStringLiteral("#THDX_ZJ"), field(p, u"thdx_zj")},
        {QStringLiteral("#THDX_GZDW"), field(p, u"thdx_gzdw")},
        {QStringLiteral("#THDX_ZW"), field(p, u"thdx_zw")},
        {QStringLiteral("#THDX_JTZZ"), field(p, u"thdx_jtzz")},
        {QStringLiteral("#THDX_LXFS"), field(p, u"thdx_lxfs")},
        {QStringLiteral("#THDX_GZLL"), field(p, u"thdx_gzll")},
        {QStringLiteral("#THDX_JTCY"), field(p, u"thdx_jtcy")},
        {QStringLiteral("#THDX_RDDB"), field(p, u"thdx_rddb")},
        {QStringLiteral("#THDX_CSRQ"), longDate(h.birthDate)},
        {QStringLiteral("#THDX_CSNY"),
         h.birthDate.isValid() ? h.birthDate.toString(QStringLiteral("yyyy.M")) : QString()},
        {QStringLiteral("#THDX_RDSJ"), longDate(optionalDate(h.partyDate))},
        {QStringLiteral("#THDX_GZSJ"), longDate(optionalDate(h.workDate))},
        {QStringLiteral("#THDX_RDNY"), yearMonth(optionalDate(h.partyDate))},
        {QStringLiteral("#THDX_GZNY"), yearMonth(optionalDate(h.workDate))},
        {QStringLiteral("#THDX_RDN"), yearOnly(optionalDate(h.partyDate))},
        {QStringLiteral("#THDX_GZN"), yearOnly(optionalDate(h.workDate))},
    };
    if (birthYear)
        list.append({QStringLiteral("#THDX_CSN"),
                     h.birthDate.isValid() ? h.birthDate.toString(QStringLiteral("yyyy")) : QString()});
    return list;
}

} // namespace

QStringList questionTemplatePlaceholders()
{
    const TalkParticulars none;
    QStringList names;
    for (const Placeholder &ph : talkPlaceholders(none, true) + subjectPlaceholders(none, true))
        names.append(ph.name);
    return names;
}

namespace {

// Replaces the placeholders, a longer name before any shorter one that it begins with.
QString replaceAll(QString text, QList<Placeholder> list)
{
    if (!text.contains(u'#'))
        return text;
    std::stable_sort(list.begin(), list.end(),
                     [](const Placeholder &a, const Placeholder &b) { return a.name.size() > b.name.size(); });
    for (const Placeholder &ph : std::as_const(list))
        text.replace(ph.name, ph.value);
    return text;
}

QString cutToBytes(const QString &line, int maxBytes)
{
    int bytes = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // The second half of a character beyond the basic plane: counted with
        // its first half, and never cut from it.
        if (line[i].isLowSurrogate() && i > 0 && line[i - 1].isHighSurrogate())
            continue;
        bytes += Gbk::cellWidth(line[i]);
        if (bytes > maxBytes)
            return line.left(i);
    }
    return line;
}

// A subject placeholder of an answer template and its value.
struct SubjectValue
{
    const char16_t *name;
    QString value;
    bool removable; // name, former name and sex: dropped when empty
};

// The subject placeholders in the order a proposal fills them, a value that is
// not known as kUnknown.
QList<SubjectValue> subjectValues(const TalkParticulars &p)
{
    const TalkSubject &h = p.header.subject;
    const QDate birth = h.birthDate;
    const QDate party = optionalDate(h.partyDate);
    const QDate work = optionalDate(h.workDate);
    auto orUnknown = [](const QString &v) { return v.isEmpty() ? kUnknown : v; };
    return {
        {u"#THDX_XM", field(p, u"thdx_xm"), true},
        {u"#THDX_CYM", field(p, u"thdx_cym"), true},
        {u"#THDX_XB", field(p, u"thdx_xb"), true},
        {u"#THDX_CSRQ", orUnknown(longDate(birth)), false},
        {u"#THDX_CSNY", orUnknown(yearMonth(birth)), false},
        {u"#THDX_CSN", orUnknown(longDate(birth)), false},
        {u"#THDX_MZ", orUnknown(field(p, u"thdx_mz")), false},
        {u"#THDX_XL", orUnknown(field(p, u"thdx_xl")), false},
        {u"#THDX_NL", orUnknown(field(p, u"thdx_nl")), false},
        {u"#THDX_JG", orUnknown(field(p, u"thdx_jg")), false},
        {u"#THDX_ZZMM", orUnknown(field(p, u"thdx_zzmm")), false},
        {u"#THDX_SFZH", orUnknown(field(p, u"thdx_sfzm")), false},
        {u"#THDX_JTZZ", orUnknown(field(p, u"thdx_jtzz")), false},
        {u"#THDX_LXFS", orUnknown(field(p, u"thdx_lxfs")), false},
        {u"#THDX_GZDW", orUnknown(field(p, u"thdx_gzdw")), false},
        {u"#THDX_ZJ", orUnknown(field(p, u"thdx_zj")), false},
        {u"#THDX_ZW", orUnknown(field(p, u"thdx_zw")), false},
        {u"#THDX_GZLL", orUnknown(field(p, u"thdx_gzll")), false},
        {u"#THDX_JTCY", orUnknown(field(p, u"thdx_jtcy")), false},
        {u"#THDX_RDDB", orUnknown(field(p, u"thdx_rddb")), false},
        {u"#THDX_RDSJ", orUnknown(longDate(party)), false},
        {u"#THDX_RDNY", orUnknown(yearMonth(party)), false},
        {u"#THDX_RDN", orUnknown(yearOnly(party)), false},
        {u"#THDX_GZSJ", orUnknown(longDate(work)), false},
        {u"#THDX_GZNY", orUnknown(yearMonth(work)), false},
        {u"#THDX_GZN", orUnknown(yearOnly(work)), false},
    };
}

// An answer of pieces between commas: the pieces with subject placeholders
// get their values (a name, former name or sex that is empty takes its comma
// with it), the others stay; the talk placeholders are filled at the end.
// Empty when nothing is left.
QString proposalFromPieces(const QString &a, const TalkParticulars &p)
{
    const QList<SubjectValue> order = subjectValues(p);
    QString r;
    const QStringList pieces = a.split(kComma, Qt::SkipEmptyParts);
    for (QString piece : pieces) {
        if (!piece.contains(u'#')) {
            r += kComma + piece;
            continue;
        }
        bool subject = false;
        for (const SubjectValue &sv : order) {
            const QString name = QString::fromUtf16(sv.name);
            if (!piece.contains(name))
                continue;
            subject = true;
            if (sv.removable && sv.value.isEmpty()) {
                piece.remove(name);
                r += piece;
            } else {
                piece.replace(name, sv.value);
                r += kComma + piece;
            }
        }
        // A piece with only unit, talk or person placeholders is kept; they
        // are filled in below.
        if (!subject)
            r += kComma + piece;
    }
    if (r.startsWith(kComma))
        r.remove(0, 1);
    if (!r.isEmpty()) {
        if (!r.endsWith(kStop))
            r += kStop;
        r = substituteTalkPlaceholders(r, p);
    }
    return r;
}

// One answer line of a template turned into a proposal.
QString proposalFromAnswer(QString a, const TalkParticulars &p)
{
    // The answer markers go; other "答" characters are words ("回答", "答复").
    a.remove(kAnswerFull);
    a.remove(kAnswerHalf);
    QString proposal;
    if (a.contains(kComma)) {
        const QString r = proposalFromPieces(a, p);
        proposal = r.isEmpty() ? a : r;
    } else {
        SubstituteOptions options;
        options.birthYear = false;
        proposal = substitutePlaceholders(a, p, options);
    }
    if (proposal.contains(QStringLiteral("GRJL")))
        proposal.replace(QStringLiteral("GRJL"), resumeSentence(p));
    if (proposal == kComma || proposal == kStop || proposal == QStringLiteral(","))
        proposal.clear();
    return proposal;
}

} // namespace

bool isAnswerLine(const QString &line)
{
    return line.contains(kAnswerFull) || line.contains(kAnswerHalf);
}

bool isQuestionWithPrefix(const QString &line)
{
    return line.contains(QStringLiteral("问：")) || line.contains(QStringLiteral("问:"));
}

QuestionTemplate parseQuestionTemplate(const QString &text)
{
    QuestionTemplate t;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    if (normalized.endsWith(u'\n'))
        normalized.chop(1);
    if (normalized.isEmpty())
        return t;
    t.lines = normalized.split(u'\n');
    for (const QString &line : std::as_const(t.lines)) {
        if (!isAnswerLine(line))
            t.questions.append(cutToBytes(line, kMaxQuestionBytes));
    }
    return t;
}

QString substituteTalkPlaceholders(const QString &text, const TalkParticulars &p)
{
    return replaceAll(text, talkPlaceholders(p, true));
}

QString substitutePlaceholders(const QString &text, const TalkParticulars &p, SubstituteOptions options)
{
    if (!text.contains(u'#'))
        return text;
    return replaceAll(text, talkPlaceholders(p, options.transcriptName) + subjectPlaceholders(p, options.birthYear));
}

QString questionForBody(const QString &question, const TalkParticulars &p, SubstituteOptions options)
{
    QString q = substitutePlaceholders(question, p, options);
    q.remove(QStringLiteral("GRJL"));
    return q;
}

QString resumeSentence(const TalkParticulars &p)
{
    const TalkSubject &h = p.header.subject;
    auto part = [](const QString &before, const QString &value, const QString &after = {}) {
        return value.isEmpty() ? QString() : before + value + after;
    };
    QString s = QStringLiteral("我叫") + field(p, u"thdx_xm");
    s += part(QStringLiteral("，曾用名"), field(p, u"thdx_cym"));
    s += part(kComma, field(p, u"thdx_xb"));
    s += kComma + longDate(h.birthDate) + QStringLiteral("出生");
    s += part(kComma, field(p, u"thdx_mz"));
    s += part(kComma, field(p, u"thdx_xl"), QStringLiteral("文化程度"));
    s += part(kComma, field(p, u"thdx_jg"), QStringLiteral("人"));
    s += part(kComma, field(p, u"thdx_zzmm"));
    s += part(QStringLiteral("，身份证号："), field(p, u"thdx_sfzm"));
    s += part(QStringLiteral("，家住"), field(p, u"thdx_jtzz"));
    s += part(QStringLiteral("，联系方式"), field(p, u"thdx_lxfs"));
    s += part(QStringLiteral("，在"), field(p, u"thdx_gzdw"));
    s += part(QStringLiteral("，担任"), field(p, u"thdx_zw"));
    s += part(kComma, yearMonth(optionalDate(h.workDate)), QStringLiteral("参加工作"));
    s += part(kComma, yearMonth(optionalDate(h.partyDate)), QStringLiteral("加入中国共产党"));
    s += part(QStringLiteral("，工作履历："), field(p, u"thdx_gzll"));
    s += part(QStringLiteral("，家庭成员情况："), field(p, u"thdx_jtcy"));
    return s + kStop;
}

QStringList answerProposals(const QStringList &templateLines, const QString &question, const TalkParticulars &p)
{
    QStringList proposals;
    const QString q = question.trimmed();
    bool after = false;
    for (const QString &line : templateLines) {
        if (!after) {
            after = line.trimmed() == q;
            continue;
        }
        if (!isAnswerLine(line)) {
            after = false;
            continue;
        }
        proposals.append(proposalFromAnswer(line, p));
    }
    return proposals;
}

QString defaultAnswer(const QString &question)
{
    struct Rule
    {
        const char16_t *word;
        const char16_t *answer;
    };
    static const Rule rules[] = {
        {u"是否", u"是。"},   {u"是否有", u"有。"},     {u"属实", u"属实。"},
        {u"还有", u"没有。"}, {u"为什么", u"不知道。"}, {u"明白", u"明白。"},
    };
    QString answer;
    for (const Rule &r : rules) {
        if (question.contains(QString::fromUtf16(r.word)))
            answer = QString::fromUtf16(r.answer);
    }
    return answer;
}

QStringList applyQuestionTemplate(const QuestionTemplate &t, const TalkParticulars &p, const QString &indent)
{
    QStringList body;
    for (const QString &question : t.questions) {
        body.append(indent + questionForBody(question, p));
        if (question.contains(QStringLiteral("GRJL"))) {
            body.append(indent + kAnswerFull + resumeSentence(p));
        } else if (isQuestionWithPrefix(question)) {
            const QStringList proposals = answerProposals(t.lines, question, p);
            body.append(indent + kAnswerFull + proposals.value(0));
        }
    }
    return body;
}

QStringList questionsOfBody(const QStringList &bodyLines)
{
    QStringList out;
    for (const QString &line : bodyLines) {
        if (isQuestionWithPrefix(line))
            out.append(line);
    }
    return out;
}
