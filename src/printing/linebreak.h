#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct PrintStyle;
struct PrintStyleValues;

// Breaking of the question/answer text into the ruled lines of the printed
// transcript: lines are filled to the right edge, never begin with closing or
// end with opening punctuation, and continuation lines of a question or answer
// hang under the text after "问："/"答：". Plain code, no widgets: the caller
// passes the paragraphs, the style values and the font metrics.
namespace LineBreak {

// Text metrics of the body font: H the height of a Chinese character (its em
// size in pixels at 96 dpi), A the width of one single-byte cell.
struct Metrics
{
    int H = 21;
    double A = 10.5;
};
// Metrics from the point size alone: H = round(points x 96 / 72), A = H / 2.
Metrics metricsForPoints(double points);

struct Settings
{
    int pageWidth = 604;                   // pagewidth, units
    QString lineChars;                     // print_line_zs (56 when empty)
    QString variant = QStringLiteral("2"); // print_zwhyys
    bool bold = false;                     // thnr_bold != "0"
    QString indent;                        // thnr_sj: 无 / 悬挂缩进 / 首行缩进
    QString signaturePosition;             // thnr_qm_wz
    QString noStart;                       // print_bdfh
    QString noEnd;                         // print_bdfh_
    QString closing;                       // print_yfh
    QString opening;                       // print_zfh1
    QChar filler = u'`';                   // print_fgf
    Metrics metrics;
    int firstPageLines = 19;    // gdnr_blsy_hs - particularsRows
    QStringList signatureLines; // the signature file's lines
    QString kind;               // transcript kind ("调查" rule)
    QString logFolder;          // where the error log goes; empty: no log
};

// Settings from a style's values (metrics from the body font) with the given
// lines on the first page.
Settings settingsFromStyle(const PrintStyleValues &style, int firstPageLines);
// Settings from a loaded style, its first page lines those of gdnr_blsy_hs
// minus the particulars rows.
Settings settingsFromStyle(const PrintStyle &style, int particularsRows = 1);

enum class LineKind { Text, Blank, Signature };

// One printed line. fillers[i] is the number of filler characters after
// character i (the share of spare width of the gap after it); empty when the
// line is not filled.
struct Line
{
    QString text;
    QList<quint16> fillers;
    bool hanging = false; // a continuation line, text starts with four blanks
    bool broken = false;  // cut at the width: not the last line of its paragraph
    LineKind kind = LineKind::Text;

    bool filled() const { return !fillers.isEmpty(); }
    int fillerCount() const;
    // The text with the filler characters written in.
    QString withFillers(QChar filler) const;
};

struct Result
{
    QList<Line> content;  // the content box, one entry per printed line
    QList<Line> foot;     // the foot box (signatures on every page)
    int contentLines = 0; // lines counted for the page composition
    int lineWidth = 0;    // W in cells
    int lineChars = 0;    // N after the width check
    Metrics metrics;
    bool boxWraps = false; // variant "0": the box wraps the text itself
    QStringList errors;
};

// Splits the body text into paragraphs (CR LF, LF or CR; a final line break
// ends the last paragraph).
QStringList splitParagraphs(const QString &body);
// Tabs become four blanks; other control characters are dropped.
QString cleanParagraph(const QString &paragraph);

// The number of characters N per line after the width check, and W = 2N.
int checkedLineChars(const Settings &settings);

Result layoutContent(const QStringList &paragraphs, const Settings &settings);

// Blank lines that put S signature lines at the foot of the last page.
int blankLinesBeforeSignatures(int contentLines, int firstPageLines, int signatureCount);

// Appends one line to the error log "yyyy-MM-dd.txt" in folder.
bool appendBreakLog(const QString &folder, int paragraphIndex, const QString &remaining, const QString &message);

} // namespace LineBreak
