#include "office/transcriptwordexport.h"

#include "office/officeconvert.h"

#include "printing/linebreak.h"
#include "printing/previewlogic.h"

#include "core/transcriptfields.h"
#include "core/utilities.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace TranscriptWordExport {

namespace {

const QString kTemplateFolder = u"导出模板"_s;

QString blanks(int n)
{
    return QString(qMax(n, 0), u' ');
}

// A trimmed value, or the filler when it is blank.
QString orFiller(const QString &value, int filler)
{
    const QString v = value.trimmed();
    return v.isEmpty() ? blanks(filler) : v;
}

QString joined(const QString &first, const QString &second)
{
    QStringList parts;
    for (const QString &v : {first.trimmed(), second.trimmed()})
        if (!v.isEmpty())
            parts << v;
    return orFiller(parts.join(u"、"_s), 4);
}

const QString kLongTime = u"yyyy年M月d日H时m分"_s;

// The talk-time placeholders of the start (start == true) or end field.
void addTimes(QList<std::pair<QString, QString>> &out, const TranscriptFields::Field &field, const Transcript &t,
              const Settings &s)
{
    const QDateTime start = t.start;
    const QDateTime end = t.end;
    const QDateTime own = field.value<QDateTime>(t);
    const bool blankStart = !start.isValid();
    for (const TranscriptFields::Placeholder &p : field.placeholders) {
        if (blankStart) {
            if (p.filler >= 0)
                out.append({p.name, blanks(p.filler)});
            continue;
        }
        if (!s.unit.longDatetime) {
            if (p.name == u"#THSJ")
                out.append({p.name, start.toString(u"yyyy年M月d日"_s)});
            continue;
        }
        if (p.name == u"#THSJ")
            out.append({p.name, start.toString(kLongTime) + u"至"_s + end.toString(kLongTime)});
        else if (p.name == u"#DTHSJ")
            out.append({p.name, start.toString(u"yyyy年M月d日H:m"_s) + u"至"_s + end.toString(u"H:m"_s)});
        else if (p.format.isEmpty())
            out.append({p.name, own.toString(kLongTime)});
        else
            out.append({p.name, own.toString(p.format)});
    }
}

} // namespace

QString templateMissingMessage()
{
    return u"文件不存在，程序退出！"_s;
}

QString templateBaseName(const QString &kind, const PrintStyle &style)
{
    QString suffix;
    const QString lines = style.thnr_gs.trimmed();
    if (lines == u"带虚线")
        suffix = u"_x"_s;
    else if (lines == u"带实线")
        suffix = u"_s"_s;
    else if (lines == u"空白")
        suffix = u"_w"_s;
    if (!style.dwmc1.trimmed().isEmpty())
        suffix += u"_2z"_s;
    return kind.trimmed() + suffix;
}

QString findTemplate(const QString &programFolder, const QString &kind, const PrintStyle &style)
{
    // A kind that came in with an imported record names no file outside the folder.
    if (!isPlainFileName(kind.trimmed()))
        return {};
    const QDir folder(QDir(programFolder).filePath(kTemplateFolder));
    const QString base = templateBaseName(kind, style);
    for (const QString &ext : {u".docx"_s, u".doc"_s}) {
        const QString path = folder.filePath(base + ext);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QList<std::pair<QString, QString>> placeholderValues(const Transcript &t, const Settings &s)
{
    using namespace TranscriptFields;
    QList<std::pair<QString, QString>> out;
    const auto field = [](const char16_t *column) { return byColumn(QStringView(column)); };

    // The count, then the unit's names: the longer names before "#DW", which begins them.
    for (const Placeholder &p : field(u"thcs")->placeholders)
        out.append({p.name, orFiller(t.count, p.filler)});
    if (!s.style.dwmc1.trimmed().isEmpty())
        out.append({u"#DW1"_s, s.style.dwmc1.trimmed()});
    out.append({u"#DWQC"_s, s.unit.name});
    out.append({u"#DWJC"_s, s.unit.shortName});
    out.append({u"#DW"_s, s.unit.name});
    out.append({u"#BADW"_s, s.unit.name});
    addTimes(out, *field(u"thkssj"), t, s);
    addTimes(out, *field(u"thjssj"), t, s);

    // The other fields in the table's order; a field's own placeholders are
    // listed longest-first where one begins another.
    for (const Field &f : all()) {
        if (f.column == u"thcs" || f.kind == Kind::DateTime || f.placeholders.isEmpty())
            continue;
        for (const Placeholder &p : f.placeholders) {
            QString value;
            switch (f.kind) {
            case Kind::Text:
                value = f.value<QString>(t).trimmed();
                break;
            case Kind::Date: {
                const QDate d = f.value<QDate>(t);
                value = d.isValid() ? d.toString(p.format) : QString();
                break;
            }
            case Kind::OptionalDate: {
                const std::optional<QDate> &d = f.value<std::optional<QDate>>(t);
                value = d && d->isValid() ? d->toString(p.format) : QString();
                break;
            }
            default:
                break;
            }
            out.append({p.name, value.isEmpty() ? blanks(p.filler) : value});
        }
    }
    out.append({u"#GTHR_XM"_s, joined(t.interviewer.name, t.secondInterviewer.name)});
    out.append({u"#GTHR_DW"_s, joined(t.interviewer.unit, t.secondInterviewer.unit)});
    out.append({u"#GTHR_ZW"_s, joined(t.interviewer.post, t.secondInterviewer.post)});
    out.append({u"#GTHR_ZJHM"_s, joined(t.interviewer.idNumber, t.secondInterviewer.idNumber)});
    out.append({u"#yyyymmdd"_s, s.today.toString(u"yyyy年M月d日"_s)});
    // The title of the kind's own style file when that file is in force, else the kind.
    const QString title = s.style.suffix.isEmpty() ? QString() : s.style.blmc.trimmed();
    out.append({u"#BLMC"_s, title.isEmpty() ? t.category.trimmed() : title});
    return out;
}

QStringList placeholderNames()
{
    // With both talk times, the time of day and a second unit name, every
    // placeholder gets a value and so is listed.
    Transcript t;
    t.start = QDateTime(QDate(2000, 1, 1), QTime(8, 0));
    t.end = t.start.addSecs(3600);
    Settings s;
    s.unit.longDatetime = true;
    s.style.dwmc1 = u"-"_s;
    s.today = QDate(2000, 1, 1);
    QStringList names;
    for (const auto &[name, value] : placeholderValues(t, s))
        names.append(name);
    return names;
}

QString lineLabel(const QString &line)
{
    static const QString labels[] = {u"问："_s, u"问:"_s, u"答:"_s, u"答："_s};
    const QString trimmed = line.trimmed();
    for (const QString &l : labels)
        if (trimmed.startsWith(l))
            return l;
    return {};
}

QStringList bodyPieces(const QStringList &lines, const QString &talkPrefix, bool labelFirstLine)
{
    QStringList pieces;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const QString label = lineLabel(line);
        if (label.isEmpty()) {
            pieces << line;
            continue;
        }
        // The label is taken out once (with the line prefix in front of it
        // when there is one) and written again at the start of the paragraph.
        QString rest = line;
        const QString prefixed = talkPrefix + label;
        const qsizetype at = talkPrefix.isEmpty() ? -1 : rest.indexOf(prefixed);
        if (at >= 0)
            rest.remove(at, prefixed.size());
        else
            rest.remove(rest.indexOf(label), label.size());
        pieces << ((i > 0 || labelFirstLine) ? label : QString()) + rest;
    }
    return pieces;
}

DocxDocument::Indent bodyIndent(const PrintStyle &style)
{
    const QString indent = style.thnr_sj.trimmed();
    if (indent == u"首行缩进")
        return DocxDocument::Indent::FirstLine;
    if (indent == u"悬挂缩进")
        return DocxDocument::Indent::Hanging;
    return DocxDocument::Indent::Unchanged;
}

QStringList signatureBlock(const PrintStyle &style, const QStringList &signatureFileLines, const QString &kind)
{
    QStringList lines = signatureFileLines;
    if (lines.isEmpty() && !style.footer_blqmmc.trimmed().isEmpty())
        lines << style.footer_blqmmc.trimmed();
    // The lines as the printed transcript puts them after its text.
    LineBreak::Settings settings;
    settings.signaturePosition = u"内容尾部"_s;
    settings.signatureLines = lines;
    settings.kind = kind;
    QStringList out;
    for (const LineBreak::Line &line : LineBreak::layoutContent({}, settings).content)
        if (line.kind == LineBreak::LineKind::Signature)
            out << line.text;
    // A first line that asks for no signature is the file's own confirmation sentence.
    const bool ownSentence = !out.isEmpty() && !out.first().contains(u'签');
    if (!ownSentence)
        out.prepend(Preview::confirmationSentence(style.dyqmts).trimmed());
    return out;
}

QString exportTranscript(const Transcript &t, const Settings &s, const QString &outPath)
{
    const QString templ = findTemplate(s.programFolder, t.category, s.style);
    if (templ.isEmpty())
        return templateMissingMessage();
    // A Word 97 template is converted to .docx once and the converted copy kept.
    QString error;
    const QString docx = OfficeConvert::cachedDocx(templ, QDir(s.programFolder).filePath(u"temp/converted"_s), &error);
    if (docx.isEmpty())
        return u"模板 %1 无法转换为.docx格式：%2"_s.arg(QDir::toNativeSeparators(templ), error);
    DocxDocument doc;
    if (error = doc.load(docx); !error.isEmpty())
        return error;
    for (const auto &[name, value] : placeholderValues(t, s))
        doc.replaceAll(name, value);
    // A template's lines broken by hand in a justified paragraph stay as typed.
    doc.keepManualLinesUnspread();
    doc.setBodyIndent(bodyIndent(s.style));
    if (!t.paragraphs.isEmpty()) {
        // The first label is left out only where the template already holds it.
        const QString label = lineLabel(t.paragraphs.first());
        const QString lead = doc.lastParagraphText().trimmed();
        const bool templateHoldsLabel = s.style.dcthnrqz.trimmed() != u"1" && !label.isEmpty() &&
                                        (lead.endsWith(label.left(1) + u"："_s) || lead.endsWith(label.left(1) + u':'));
        doc.appendBody(bodyPieces(t.paragraphs, s.unit.talkPrefix, !templateHoldsLabel));
    }
    doc.appendLines(signatureBlock(s.style, readSignatureLines(s.programFolder, s.style.suffix), t.category.trimmed()));
    const QString pages = s.style.footer_ym_gs.trimmed();
    doc.addFooter(s.style.footer_blqmmc.trimmed(), pages == u"1" || pages == u"3", pages == u"2" || pages == u"3");
    return doc.save(outPath);
}

} // namespace TranscriptWordExport
