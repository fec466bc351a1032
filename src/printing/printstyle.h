#pragma once

#include "printing/pagemodel.h"

#include <QList>
#include <QMarginsF>
#include <QString>
#include <QStringList>

class IniDocument;

// The print style of a transcript: margins, unit-name lines, title, talk count,
// particulars block, body text, page header and foot, every key as the text the
// style files hold (the defaults filled in). The style window shows and saves
// this text as it is; the page composition reads PrintStyleValues, the same
// keys converted once.
struct PrintStyle
{
    // 页面设置
    QString leftmargin, topmargin, rightmargin, bottommargin, pagewidth, pageheight;
    double leftMarginCm = 0, topMarginCm = 0, rightMarginCm = 0, bottomMarginCm = 0;

    // 单位名称设置
    QString dwmc, dwmc_align, dwmc_left, dwmc_top, dwmc_jj, dwmc_font, dwmc_size, dwmc_bold;
    QString dwmc1, dwmc1_align, dwmc1_left, dwmc1_top, dwmc1_jj, dwmc1_font, dwmc1_size, dwmc1_bold;

    // 笔录名称设置
    QString blmc, blmc_align, blmc_left, blmc_top, blmc_jj, blmc_font, blmc_size, blmc_bold, blmc_topline,
        blmc_topline_top;

    // 谈话次数设置
    QString thcs_style, thcs_align, thcs_left, thcs_top, thcs_jj, thcs_font, thcs_size, thcs_bold;

    // 笔录规定内容设置
    QString gdnr_align, gdnr_left, gdnr_top, gdnr_font, gdnr_size, gdnr_bold, gdnr_linespace, gdnr_topline,
        gdnr_topline_top;

    // 笔录内容设置
    QString thnr_font, thnr_size, thnr_bold, thnr_gs, thnr_sj, thnr_qm_wz, thnr_hs, thnr_linespace;
    // "1": the first empty ruled line after the text says "（以下空白）".
    QString thnr_yxkb;

    // 页眉设置
    QString header, header_align, header_left, header_top, header_font, header_size, header_bold, header_syxs;

    // 页脚设置
    QString footer_blqmmc, footer_blqm_align, footer_blqm_left, footer_blqm_top, footer_blqm_font, footer_blqm_size,
        footer_blqm_bold, footer_ym_gs, footer_ym_wz, footer_ym_left, footer_ym_top, footer_ym_font, footer_ym_size,
        footer_ym_bold, footer_height, footer_fgx;
    // "1": the foot of every page of a stored transcript carries the page's check code.
    QString footer_jym;

    // 其他设置
    QString dyqmts, gdnr_blsy_hs, dcthnrqz;

    // Print flags of the unit information file (section UnitInfo of sys/dwsz.ini).
    QString print_ys, print_line_zs, print_zwhyys, print_bdfh, print_bdfh_, print_yfh, print_zfh, print_zfh1, print_fgf;

    // The transcript kind the style was loaded for, and the file suffix in force
    // ("" or "_" + kind).
    QString kind;
    QString suffix;
    // Width of a body line in single-byte cells, 2 x print_line_zs (computed at load).
    int lineWidth = 112;
};

// How a text element stands across the page width, or at its own left and top.
enum class StyleAlign { Left, Center, Right, Custom };
// The talk count: "第" number "次" in Arabic or Chinese numerals, or not printed.
enum class CountNumerals { Arabic, Chinese, Hidden };
// Where the signature lines of the content stand: nowhere, after the text
// (内容尾部), in the last rows of the last page (末页尾部), in the foot of every
// page (每页尾部), or appended after the text for any other stored name.
enum class SignaturePlace { Hidden, AfterContent, LastPageFoot, EveryPageFoot, Appended };
// The indent of a question or answer: 悬挂缩进, 首行缩进 or none.
enum class BodyIndent { None, Hanging, FirstLine };
// The page numbers of the foot (footer_ym_gs 3, 1, 2): " 第n页 共m页", " 第n页", " 共m页", or none.
enum class PageNumberParts { PageAndTotal, Page, Total, None };
// Where the page numbers stand (footer_ym_wz): bottom right, top right, or at their own left and top.
enum class PageNumberPlace { BottomRight, TopRight, Custom };

// A text element of the style (unit name lines, title, talk count, header, foot
// signature, page numbers): its text as stored, placement, left and top in
// units and font.
struct StyleElement
{
    QString text;
    StyleAlign align = StyleAlign::Center;
    double left = 0;
    double top = 0;
    Printing::FontSpec font;
};

// The print style as the composition reads it: every key it uses converted
// once (lengths in units, margins in centimetres, sizes in points, the choices
// as enums).
struct PrintStyleValues
{
    QMarginsF marginsCm;
    double pageWidth = 604;

    StyleElement unitName;       // dwmc
    StyleElement secondUnitName; // dwmc1
    StyleElement title;          // blmc
    double titleRule = 0;        // blmc_topline: thickness of the rule above the title, 0 none
    double titleRuleTop = 0;     // blmc_topline_top, 0: below what stands above
    // thcs: the words in the title's boldness, the number in the count's own.
    StyleElement talkCount;
    CountNumerals countNumerals = CountNumerals::Arabic;

    bool particularsCustom = false; // gdnr_align 自定义 (else automatic)
    double particularsLeft = 0;
    double particularsTop = 0;
    Printing::FontSpec particularsFont;
    double particularsLineSpace = 40;
    double particularsRule = 0; // gdnr_topline
    double particularsRuleTop = 0;
    double firstPageRows = 20; // gdnr_blsy_hs

    Printing::FontSpec bodyFont; // bold unless thnr_bold is "0"
    Printing::Ruling ruling = Printing::Ruling::Solid;
    BodyIndent indent = BodyIndent::Hanging;
    SignaturePlace signatures = SignaturePlace::Hidden;
    bool closingMark = true; // thnr_yxkb

    StyleElement header;
    bool headerOnFirstPage = false; // header_syxs
    StyleElement footSignature;     // footer_blqm*
    StyleElement pageNumbers;       // footer_ym_*: left, top and font
    PageNumberParts pageNumberParts = PageNumberParts::PageAndTotal;
    PageNumberPlace pageNumberPlace = PageNumberPlace::BottomRight;
    bool checkCodes = false; // footer_jym: a check code in every page's foot

    // The unit information file's flags, as the line breaker takes them.
    QString lineChars; // print_line_zs
    QString breakVariant;
    QString noStart, noEnd, closing, opening;
    QChar filler = u'`';

    QString kind;
    // The numeric keys whose values are not numbers, as "key=value": a style
    // with any of them is not composed.
    QStringList notNumbers;
};

// The typed values of a style read by loadPrintStyle(). A number that is blank
// takes its key's default; one that is not a number is listed in notNumbers.
PrintStyleValues printStyleValues(const PrintStyle &style);

// What a value holds; used by the checks and the style window.
enum class StyleValueType { Text, Integer, Decimal, Flag, Alignment, FontName, SizeName, Choice };

struct PrintStyleKey
{
    const char16_t *section;
    const char16_t *key;
    const char16_t *defaultValue; // nullptr: the transcript kind (blmc)
    QString PrintStyle::*field;
    StyleValueType type;
};

// Section names of the main style file.
namespace StyleSection {
inline constexpr char16_t Page[] = u"页面设置";
inline constexpr char16_t Unit[] = u"单位名称设置";
inline constexpr char16_t Title[] = u"笔录名称设置";
inline constexpr char16_t Count[] = u"谈话次数设置";
inline constexpr char16_t Particulars[] = u"笔录规定内容设置";
inline constexpr char16_t Content[] = u"笔录内容设置";
inline constexpr char16_t Header[] = u"页眉设置";
inline constexpr char16_t Footer[] = u"页脚设置";
inline constexpr char16_t Other[] = u"其他设置";
inline constexpr char16_t ParticularsList[] = u"笔录规定内容文字显示设置";
inline constexpr char16_t Signatures[] = u"谈话内容签名内容设置";
} // namespace StyleSection

// Every key of the main style file in file order (thnr_hs is read from
// 笔录内容设置; the window writes it under 其他设置).
const QList<PrintStyleKey> &printStyleKeys();
// The print flags of sys/dwsz.ini with their defaults.
const QList<PrintStyleKey> &printFlagKeys();

// Chinese type size name -> points ("三号" -> 16); any other text gives 16.
double sizeNamePoints(const QString &name);
const QStringList &sizeNames();
// The vertical positions of the ruled lines of a page, 0 to 854 (23 boundaries).
const QList<int> &ruledLinePositions();
inline constexpr int kRuledPageHeight = 854;
inline constexpr int kLinesPerPage = 22;
// The sentence offered for the interviewee's confirmation when dyqmts is empty.
QString defaultConfirmationSentence();
// The message shown when the main style file is missing.
QString styleFileMissingMessage();

// "" or "_" + kind: the suffix of the style files for a transcript kind, when
// the unit prints each kind with its own style (print_ys of sys/dwsz.ini is "1").
QString styleSuffix(const QString &programFolder, const QString &kind, const QString &printPerKind);
QString styleFilePath(const QString &programFolder, const QString &suffix, const QString &tail = {});

// Reads the style of a transcript kind into style. Missing sys/dysz.ini shows
// "打印参数设置文件不存在，程序退出！" (unless reportMissing is false) and
// answers false (style left unchanged).
bool loadPrintStyle(const QString &programFolder, const QString &kind, PrintStyle &style, bool reportMissing = true);
// Reads the main style keys from one file (no message), applying the defaults and
// the 854/85 rules. Used by the load and by restoring the factory copy.
void readPrintStyleFile(const QString &file, PrintStyle &style, bool readTitle);
// Reads the print flags of sys/dwsz.ini and computes lineWidth.
void readPrintFlags(const IniDocument &unitInfo, PrintStyle &style);

// Numeric value of a style key; ok=false for text that is not a number.
double styleNumber(const QString &value, double defaultValue, bool *ok = nullptr);
// The keys whose values must be numbers but are not, as "key=value".
QStringList invalidNumericValues(const PrintStyle &style);

// One item of the particulars list: "S" or "F", an optional alignment letter,
// label{field}trailing-width.
struct ParticularsItem
{
    QString raw;
    bool shown = false;
    QChar alignment;     // 'L', 'R', 'C' or null (justified)
    QString label;       // text before "{" (or before "-" without a field)
    QString field;       // between the first "{" and the following "}"
    QString trailing;    // after the last "}" up to "-"
    QString widthText;   // after the first "-"
    double width = 0;    // widthText in units (0 when it is no number or below 0)
    bool valid = true;   // false when the item has no "-"
    bool braced = false; // the value has a field in braces (before the width)
    bool labelFirst() const { return !label.isEmpty() || field.isEmpty(); }
    // Every [name] of the field, in order.
    QStringList fieldNames() const;
};

ParticularsItem parseParticularsItem(const QString &value);
// The label as printed: "谈话" replaced by the last two characters of the kind
// after blanks and "笔录" are removed.
QString relabel(const QString &label, const QString &kind);
// The particulars list of the suffix in force, in key order (values as stored).
QStringList readParticulars(const QString &programFolder, const QString &suffix);
// The signature lines of the content, in file order.
QStringList readSignatureLines(const QString &programFolder, const QString &suffix);
// The value to store for an item with the given shown flag: the value as read
// when the flag is the item's own, else that value with its status letter
// ("S" or "F") changed.
QString rebuildParticularsItem(const ParticularsItem &item, bool shown);
