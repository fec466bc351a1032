#include "printing/linebreak.h"

#include "core/clock.h"
#include "core/gbkcodec.h"
#include "core/utilities.h"
#include "printing/printstyle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace LineBreak {

namespace {

const QString kFourBlanks = QStringLiteral("    ");

// Delphi's Round: halves go to the even neighbour.
int roundHalfEven(double v)
{
    return int(std::nearbyint(v)); // the default rounding mode is to nearest, ties to even
}

bool startsWithQuestionOrAnswer(const QString &text)
{
    return text.startsWith(u"问：") || text.startsWith(u"问:") || text.startsWith(u"答：") || text.startsWith(u"答:");
}

// A set of characters with constant-time lookup.
class CharSet
{
public:
    CharSet() = default;
    explicit CharSet(const QString &chars)
    {
        for (QChar c : chars)
            m_bits.set(c.unicode());
    }
    bool contains(char16_t c) const { return m_bits.test(c); }
    void add(const CharSet &other) { m_bits |= other.m_bits; }

private:
    std::bitset<65536> m_bits;
};

struct Unit
{
    int pos;    // index of the first QChar
    int len;    // 1, or 2 for a surrogate pair
    int cells;  // 1 for ASCII, 2 otherwise
    char16_t c; // first QChar (for the set lookups)
};

class Breaker
{
public:
    explicit Breaker(const Settings &s)
        : m_s(s), m_noStart(s.noStart), m_noEnd(s.noEnd), m_closing(s.closing), m_opening(s.opening)
    {
        m_closingOrOpening = std::make_unique<CharSet>(m_closing);
        m_closingOrOpening->add(m_opening);
        m_lastMark = std::make_unique<CharSet>(*m_closingOrOpening);
        m_lastMark->add(m_noStart);
        m_hangingIndent = s.indent.trimmed() == u"悬挂缩进";
        m_firstLineIndent = s.indent.trimmed() == u"首行缩进";
    }

    // Breaks one paragraph, appending its lines. width: W; fillMode 2 (fillers by
    // the metrics), 1 (even spacing) or 0 (no filling).
    void breakParagraph(const QString &paragraph, int width, int fillMode, QList<Line> *out, int *count)
    {
        QString text = cleanParagraph(paragraph);
        if (m_firstLineIndent)
            text.prepend(kFourBlanks);
        if (text.isEmpty()) {
            if (out)
                out->append(Line{});
            ++*count;
            return;
        }
        buildUnits(text);
        const int n = int(m_units.size()) - 1; // without the sentinel
        const bool hangs = m_hangingIndent && startsWithQuestionOrAnswer(text);
        // The units the first line opens with before its text: the indent
        // and "问："/"答：".
        const int indentUnits = m_firstLineIndent ? int(kFourBlanks.size()) : 0;
        const int openingUnits = indentUnits + (startsWithQuestionOrAnswer(text.mid(m_units[indentUnits].pos)) ? 2 : 0);
        int s = 0;
        bool first = true;
        while (s < n) {
            const bool continuation = !first && hangs;
            const int w = std::max(2, continuation ? width - 4 : width);
            const int remaining = m_prefix[n] - m_prefix[s];
            ++*count;
            if (remaining <= w) {
                if (out) {
                    Line line;
                    line.text = text.mid(m_units[s].pos);
                    if (continuation) {
                        line.text.prepend(kFourBlanks);
                        line.hanging = true;
                    }
                    out->append(line);
                }
                break;
            }
            const int e = findBreak(s, w, first ? openingUnits : 0);
            if (out) {
                Line line;
                line.text = text.mid(m_units[s].pos, m_units[e].pos - m_units[s].pos);
                if (continuation) {
                    line.text.prepend(kFourBlanks);
                    line.hanging = true;
                }
                line.broken = true;
                const int cells = m_prefix[e] - m_prefix[s];
                if (cells < w && fillMode != 0)
                    fill(line, width, fillMode);
                out->append(line);
            }
            s = e;
            first = false;
        }
    }

private:
    void buildUnits(const QString &text)
    {
        m_units.clear();
        m_prefix.clear();
        m_units.reserve(text.size());
        m_prefix.reserve(text.size() + 1);
        m_prefix.push_back(0);
        const char16_t *d = reinterpret_cast<const char16_t *>(text.constData());
        const int size = int(text.size());
        int total = 0;
        for (int i = 0; i < size;) {
            const char16_t c = d[i];
            int len = 1;
            if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(d[i + 1]))
                len = 2;
            const int cells = c < 0x80 ? 1 : 2;
            m_units.push_back(Unit{i, len, cells, c});
            total += cells;
            m_prefix.push_back(total);
            i += len;
        }
        m_units.push_back(Unit{size, 0, 0, 0}); // sentinel: position of the text end
    }

    bool ordinary(int i) const
    {
        const Unit &u = m_units[i];
        return u.cells == 1 && !m_noStart.contains(u.c) && !m_noEnd.contains(u.c);
    }

    int applyRules(int s, int e, int n, bool keepRuns) const
    {
        bool changed = true;
        while (changed && e > s) {
            changed = false;
            while (e > s && m_noEnd.contains(m_units[e - 1].c)) {
                --e;
                changed = true;
            }
            while (e > s && e < n && m_noStart.contains(m_units[e].c)) {
                --e;
                changed = true;
            }
            if (keepRuns && e > s && e < n && ordinary(e - 1) && ordinary(e)) {
                while (e > s && ordinary(e - 1))
                    --e;
                changed = true;
            }
        }
        return e;
    }

    // The end (unit index) of the line starting at unit s with w cells; the
    // line opens with `opening` units of indent or "问：" before its text.
    int findBreak(int s, int w, int opening) const
    {
        const int n = int(m_units.size()) - 1;
        // The most units that fit: a double-byte character is never split.
        const auto limit = std::upper_bound(m_prefix.begin() + s, m_prefix.begin() + n + 1, m_prefix[s] + w);
        int e0 = int(limit - m_prefix.begin()) - 1;
        if (e0 <= s)
            e0 = s + 1; // a single character wider than the line
        const int e = applyRules(s, e0, n, true);
        if (e > s + opening)
            return e;
        const int withoutRuns = applyRules(s, e0, n, false);
        if (e > s && withoutRuns <= s + opening)
            return e; // the marks alone leave the line no more
        // A run kept whole would leave the line nothing but its opening: break
        // the run at its last blank, else inside it at the width.
        const int textStart = std::min(s + opening, e0 - 1);
        const int atBlank = lastBlankBreak(textStart, e0);
        if (atBlank > textStart) {
            const int checked = applyRules(s, atBlank, n, false);
            if (checked > textStart)
                return checked;
        }
        if (withoutRuns > s)
            return withoutRuns;
        return e0; // no valid break at all: break at the width
    }

    // The end of a line broken after the last blank of units [from, to) that
    // follows something else; from when there is none.
    int lastBlankBreak(int from, int to) const
    {
        for (int i = to - 1; i > from; --i) {
            if (m_units[i].c == u' ' && m_units[i - 1].c != u' ')
                return i + 1;
        }
        return from;
    }

    // Inserts the fillers of a short line (variant "2") or even spacing ("1").
    void fill(Line &line, int width, int fillMode) const
    {
        const QString &t = line.text;
        const int len = Gbk::cellCount(t);
        const int spare = width - len;
        if (spare <= 0)
            return;
        // Units of the line.
        std::vector<int> starts;
        starts.reserve(t.size());
        for (int i = 0; i < t.size(); ++i) {
            if (t[i].isLowSurrogate() && i > 0 && t[i - 1].isHighSurrogate())
                continue;
            starts.push_back(i);
        }
        const int units = int(starts.size());
        const bool qa = startsWithQuestionOrAnswer(t);
        const bool fourBlanks = t.startsWith(kFourBlanks);
        const int firstUnits = qa ? 2 : ((m_hangingIndent || m_firstLineIndent) && fourBlanks ? 4 : 1);
        auto lastQChar = [&](int unit) { return unit + 1 < units ? starts[unit + 1] - 1 : int(t.size()) - 1; };

        QList<quint16> fillers(t.size(), 0);
        int total = 0;
        if (fillMode == 1) {
            for (int i = firstUnits; i < units - 1; ++i) {
                fillers[lastQChar(i)] = 1;
                ++total;
            }
        } else {
            // Fillers for the spare width: per whole spare character and one
            // more share for a spare half character.
            const int charHeight = m_s.metrics.H;
            const int spareChars = spare / 2;
            const int spareHalf = spare % 2;
            const int perChar = line.hanging ? charHeight + 11 : charHeight + roundHalfEven(charHeight / 2.0);
            const int fillerCount = spareChars * perChar + spareHalf * (roundHalfEven(perChar / 2.0) + 1);
            if (fillerCount <= 0)
                return;
            int gaps = 0;
            for (int i = 0; i < units; ++i) {
                const char16_t c = t[starts[i]].unicode();
                if (c < 0x80 || !m_closingOrOpening->contains(c))
                    ++gaps;
            }
            if (qa)
                gaps -= m_hangingIndent ? 1 : 0;
            else
                gaps -= (m_hangingIndent && fourBlanks) ? 4 : 1;
            gaps -= 1;
            if (gaps <= 0)
                return; // no gap to widen: the line stays as it is
            int each = 0;
            int extras = fillerCount;
            if (gaps < fillerCount) {
                each = fillerCount / gaps;
                extras = fillerCount % gaps;
            }
            const int last = units - 1;
            const bool lastIsMark = m_lastMark->contains(t[starts[last]].unicode());
            for (int i = firstUnits; i < units; ++i) {
                const int extra = extras > 0 ? 1 : 0;
                --extras;
                if (i == last)
                    break;
                const bool markOnly =
                    (i == last - 1 && lastIsMark) || m_closingOrOpening->contains(t[starts[i]].unicode());
                const int here = markOnly ? extra : each + extra;
                fillers[lastQChar(i)] = quint16(std::min(here, 65535));
                total += here;
            }
        }
        if (total > 0)
            line.fillers = std::move(fillers);
    }

    const Settings &m_s;
    CharSet m_noStart, m_noEnd, m_closing, m_opening;
    std::unique_ptr<CharSet> m_closingOrOpening, m_lastMark;
    bool m_hangingIndent = false;
    bool m_firstLineIndent = false;
    std::vector<Unit> m_units;
    std::vector<int> m_prefix;
};

} // namespace

Metrics metricsForPoints(double points)
{
    Metrics m;
    m.H = std::max(1, int(std::lround(points * 96.0 / 72.0)));
    m.A = m.H / 2.0;
    return m;
}

Settings settingsFromStyle(const PrintStyleValues &style, int firstPageLines)
{
    Settings s;
    s.pageWidth = int(std::lround(style.pageWidth));
    s.lineChars = style.lineChars;
    s.variant = style.breakVariant;
    s.bold = style.bodyFont.bold;
    s.indent = style.indent == BodyIndent::Hanging     ? QStringLiteral("悬挂缩进")
               : style.indent == BodyIndent::FirstLine ? QStringLiteral("首行缩进")
                                                       : QStringLiteral("无");
    // Any name other than these appends the signature lines after the text.
    static const char16_t *const places[] = {u"不显示", u"内容尾部", u"末页尾部", u"每页尾部", u"其他"};
    s.signaturePosition = QString::fromUtf16(places[int(style.signatures)]);
    s.noStart = style.noStart;
    s.noEnd = style.noEnd;
    s.closing = style.closing;
    s.opening = style.opening;
    s.filler = style.filler;
    s.metrics = metricsForPoints(style.bodyFont.points);
    s.firstPageLines = firstPageLines;
    s.kind = style.kind;
    return s;
}

Settings settingsFromStyle(const PrintStyle &style, int particularsRows)
{
    const PrintStyleValues values = printStyleValues(style);
    return settingsFromStyle(values, int(std::lround(values.firstPageRows)) - particularsRows);
}

int Line::fillerCount() const
{
    int n = 0;
    for (quint16 f : fillers)
        n += f;
    return n;
}

QString Line::withFillers(QChar filler) const
{
    if (fillers.isEmpty())
        return text;
    QString out;
    out.reserve(text.size() + fillerCount());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        if (i < fillers.size() && fillers[i] > 0)
            out += QString(fillers[i], filler);
    }
    return out;
}

QStringList splitParagraphs(const QString &body)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = body.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = body[i];
        if (c == u'\r' || c == u'\n') {
            out << body.mid(start, i - start);
            if (c == u'\r' && i + 1 < n && body[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        out << body.mid(start);
    return out;
}

QString cleanParagraph(const QString &paragraph)
{
    bool clean = true;
    for (QChar c : paragraph) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            clean = false;
            break;
        }
    }
    if (clean)
        return paragraph;
    QString out;
    out.reserve(paragraph.size() + 8);
    for (QChar c : paragraph) {
        if (c == u'\t')
            out += kFourBlanks;
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out += c;
    }
    return out;
}

int checkedLineChars(const Settings &settings)
{
    int n = int(styleNumber(settings.lineChars, 56));
    if (n <= 0)
        n = 56;
    const int H = settings.metrics.H;
    const double A = settings.metrics.A;
    const double pw = settings.pageWidth;
    // Narrow the line one character at a time until it fits the page width.
    if (settings.bold) {
        while (n > 3 && pw - H - double(H) * n < -3)
            --n;
    } else {
        while (n > 3 && pw - A - double(H) * n < 5)
            --n;
    }
    return n;
}

int blankLinesBeforeSignatures(int contentLines, int firstPageLines, int signatureCount)
{
    int blanks;
    if (contentLines >= firstPageLines) {
        const int onLastPage = (contentLines - firstPageLines) % kLinesPerPage;
        blanks = (kLinesPerPage - onLastPage - signatureCount < 0) ? 2 * kLinesPerPage - signatureCount - onLastPage
                                                                   : kLinesPerPage - onLastPage - signatureCount;
    } else {
        blanks = (firstPageLines - contentLines - signatureCount < 1)
                     ? firstPageLines - signatureCount - contentLines + kLinesPerPage
                     : firstPageLines - contentLines - signatureCount;
    }
    return std::max(0, blanks);
}

bool appendBreakLog(const QString &folder, int paragraphIndex, const QString &remaining, const QString &message)
{
    const QString path =
        QDir(folder).filePath(Clock::today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt"));
    if (QFileInfo::exists(path) && isFileInUse(path))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QString line = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("[07]") +
                         QString::number(paragraphIndex) + u'-' + remaining + u' ' + message + QStringLiteral("\r\n");
    return f.write(Gbk::encode(line)) >= 0;
}

Result layoutContent(const QStringList &paragraphs, const Settings &settings)
{
    Result r;
    r.metrics = settings.metrics;
    const QString variant = settings.variant.trimmed().isEmpty() ? QStringLiteral("2") : settings.variant.trimmed();
    int width = 0;
    int fillMode = 0;
    if (variant == u"2") {
        r.lineChars = checkedLineChars(settings);
        width = 2 * r.lineChars;
        fillMode = 2;
    } else if (variant == u"1") {
        r.lineChars = std::max(4, int(styleNumber(settings.lineChars, 56)));
        width = r.lineChars;
        fillMode = 1;
    } else if (variant == u"0") {
        r.lineChars = std::max(4, int(styleNumber(settings.lineChars, 56)));
        width = r.lineChars;
        r.boxWraps = true;
    } else {
        return r; // an unknown variant lays out no content
    }
    r.lineWidth = width;

    Breaker breaker(settings);
    for (int i = 0; i < paragraphs.size(); ++i) {
        try {
            if (r.boxWraps) {
                // The box wraps at its own width; the rules only count the lines.
                const int boxWidth = std::max(4, int(settings.pageWidth / std::max(1.0, settings.metrics.A)));
                int printed = 0;
                breaker.breakParagraph(paragraphs[i], boxWidth, 0, &r.content, &printed);
                breaker.breakParagraph(paragraphs[i], width, 0, nullptr, &r.contentLines);
            } else {
                breaker.breakParagraph(paragraphs[i], width, fillMode, &r.content, &r.contentLines);
            }
        } catch (const std::exception &e) {
            const QString message = QString::fromLocal8Bit(e.what());
            r.errors << message;
            if (!settings.logFolder.isEmpty())
                appendBreakLog(settings.logFolder, i, paragraphs[i], message);
            break;
        }
    }

    const QString position = settings.signaturePosition.trimmed();
    if (!position.isEmpty() && position != u"不显示" && !settings.signatureLines.isEmpty()) {
        QStringList signatures = settings.signatureLines;
        if (settings.kind.contains(QStringLiteral("调查"))) {
            for (QString &s : signatures)
                s.replace(QStringLiteral("谈话"), QStringLiteral("调查"));
        }
        if (position == u"末页尾部") {
            const int b = blankLinesBeforeSignatures(r.contentLines, settings.firstPageLines, int(signatures.size()));
            for (int k = 0; k < b; ++k)
                r.content.append(Line{kFourBlanks, {}, false, false, LineKind::Blank});
        }
        QList<Line> &target = position == u"每页尾部" ? r.foot : r.content;
        for (const QString &s : signatures)
            target.append(Line{s, {}, false, false, LineKind::Signature});
    }
    return r;
}

} // namespace LineBreak
