#include "printing/printstyle.h"

#include "core/inifile.h"
#include "core/messages.h"
#include "core/utilities.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

using T = StyleValueType;
using P = PrintStyle;

#define KEY(section, name, def, type)                                                                                  \
    PrintStyleKey                                                                                                      \
    {                                                                                                                  \
        section, u"" #name, def, &P::name, type                                                                        \
    }

QList<PrintStyleKey> buildStyleKeys()
{
    using namespace StyleSection;
    // clang-format off
    return {
        KEY(Page,        leftmargin,        u"0",             T::Decimal),
        KEY(Page,        topmargin,         u"0",             T::Decimal),
        KEY(Page,        rightmargin,       u"0",             T::Decimal),
        KEY(Page,        bottommargin,      u"0",             T::Decimal),
        KEY(Page,        pagewidth,         u"604",           T::Integer),
        KEY(Page,        pageheight,        u"854",           T::Integer),

        KEY(Unit,        dwmc,              u"",              T::Text),
        KEY(Unit,        dwmc_align,        u"居中",          T::Alignment),
        KEY(Unit,        dwmc_left,         u"0",             T::Integer),
        KEY(Unit,        dwmc_top,          u"0",             T::Integer),
        KEY(Unit,        dwmc_jj,           u"0",             T::Integer),
        KEY(Unit,        dwmc_font,         u"黑体",          T::FontName),
        KEY(Unit,        dwmc_size,         u"二号",          T::SizeName),
        KEY(Unit,        dwmc_bold,         u"1",             T::Flag),
        KEY(Unit,        dwmc1,             u"",              T::Text),
        KEY(Unit,        dwmc1_align,       u"居中",          T::Alignment),
        KEY(Unit,        dwmc1_left,        u"0",             T::Integer),
        KEY(Unit,        dwmc1_top,         u"0",             T::Integer),
        KEY(Unit,        dwmc1_jj,          u"0",             T::Integer),
        KEY(Unit,        dwmc1_font,        u"黑体",          T::FontName),
        KEY(Unit,        dwmc1_size,        u"二号",          T::SizeName),
        KEY(Unit,        dwmc1_bold,        u"1",             T::Flag),

        KEY(Title,       blmc,              nullptr,          T::Text),
        KEY(Title,       blmc_align,        u"居中",          T::Alignment),
        KEY(Title,       blmc_left,         u"0",             T::Integer),
        KEY(Title,       blmc_top,          u"0",             T::Integer),
        KEY(Title,       blmc_jj,           u"0",             T::Integer),
        KEY(Title,       blmc_font,         u"仿宋",          T::FontName),
        KEY(Title,       blmc_size,         u"三号",          T::SizeName),
        KEY(Title,       blmc_bold,         u"1",             T::Flag),
        KEY(Title,       blmc_topline,      u"0",             T::Integer),
        KEY(Title,       blmc_topline_top,  u"0",             T::Integer),

        KEY(Count,       thcs_style,        u"阿拉伯数字[1]", T::Choice),
        KEY(Count,       thcs_align,        u"居右",          T::Alignment),
        KEY(Count,       thcs_left,         u"0",             T::Integer),
        KEY(Count,       thcs_top,          u"0",             T::Integer),
        KEY(Count,       thcs_jj,           u"0",             T::Integer),
        KEY(Count,       thcs_font,         u"宋体",          T::FontName),
        KEY(Count,       thcs_size,         u"四号",          T::SizeName),
        KEY(Count,       thcs_bold,         u"0",             T::Flag),

        KEY(Particulars, gdnr_align,        u"自动编排",      T::Choice),
        KEY(Particulars, gdnr_left,         u"0",             T::Integer),
        KEY(Particulars, gdnr_top,          u"0",             T::Integer),
        KEY(Particulars, gdnr_font,         u"仿宋",          T::FontName),
        KEY(Particulars, gdnr_size,         u"三号",          T::SizeName),
        KEY(Particulars, gdnr_bold,         u"1",             T::Flag),
        KEY(Particulars, gdnr_linespace,    u"40",            T::Integer),
        KEY(Particulars, gdnr_topline,      u"0",             T::Integer),
        KEY(Particulars, gdnr_topline_top,  u"0",             T::Integer),

        KEY(Content,     thnr_font,         u"仿宋",          T::FontName),
        KEY(Content,     thnr_size,         u"三号",          T::SizeName),
        KEY(Content,     thnr_bold,         u"0",             T::Flag),
        KEY(Content,     thnr_gs,           u"带实线",        T::Choice),
        KEY(Content,     thnr_sj,           u"悬挂缩进",      T::Choice),
        KEY(Content,     thnr_qm_wz,        u"不显示",        T::Choice),
        KEY(Content,     thnr_hs,           u"22",            T::Integer),
        KEY(Content,     thnr_linespace,    u"29",            T::Integer),
        KEY(Content,     thnr_yxkb,         u"1",             T::Flag),

        KEY(Header,      header,            u"",              T::Text),
        KEY(Header,      header_align,      u"居右",          T::Alignment),
        KEY(Header,      header_left,       u"0",             T::Integer),
        KEY(Header,      header_top,        u"0",             T::Integer),
        KEY(Header,      header_font,       u"宋体",          T::FontName),
        KEY(Header,      header_size,       u"小四",          T::SizeName),
        KEY(Header,      header_bold,       u"0",             T::Flag),
        KEY(Header,      header_syxs,       u"0",             T::Flag),

        KEY(Footer,      footer_blqmmc,     u"",              T::Text),
        KEY(Footer,      footer_blqm_align, u"居左",          T::Alignment),
        KEY(Footer,      footer_blqm_left,  u"0",             T::Integer),
        KEY(Footer,      footer_blqm_top,   u"0",             T::Integer),
        KEY(Footer,      footer_blqm_font,  u"仿宋",          T::FontName),
        KEY(Footer,      footer_blqm_size,  u"四号",          T::SizeName),
        KEY(Footer,      footer_blqm_bold,  u"0",             T::Flag),
        KEY(Footer,      footer_ym_gs,      u"3",             T::Choice),
        KEY(Footer,      footer_ym_wz,      u"右下角",        T::Choice),
        KEY(Footer,      footer_ym_left,    u"0",             T::Integer),
        KEY(Footer,      footer_ym_top,     u"0",             T::Integer),
        KEY(Footer,      footer_ym_font,    u"宋体",          T::FontName),
        KEY(Footer,      footer_ym_size,    u"四号",          T::SizeName),
        KEY(Footer,      footer_ym_bold,    u"0",             T::Flag),
        KEY(Footer,      footer_height,     u"40",            T::Integer),
        KEY(Footer,      footer_fgx,        u"0",             T::Integer),
        KEY(Footer,      footer_jym,        u"0",             T::Flag),

        KEY(Other,       dyqmts,            u"",              T::Text),
        KEY(Other,       gdnr_blsy_hs,      u"20",            T::Integer),
        KEY(Other,       dcthnrqz,          u"0",             T::Flag),
    };
    // clang-format on
}

QList<PrintStyleKey> buildFlagKeys()
{
    static constexpr char16_t unit[] = u"UnitInfo";
    return {
        KEY(unit, print_ys, u"0", T::Flag),
        KEY(unit, print_line_zs, u"56", T::Integer),
        KEY(unit, print_zwhyys, u"2", T::Choice),
        KEY(unit, print_bdfh, u"!%),.:;>?]}?¨°’”?、。〉》」】』〕〗！＇），：；］｝．·？", T::Text),
        KEY(unit, print_bdfh_, u"$([{‘“〈《「『【〔〖〝﹙﹛﹝＄（［｛￡￥", T::Text),
        KEY(unit, print_yfh, u"¨°·ˇˉ―‖’”…‰′″?℃∶、。〃〉》」』】〕〗〞︶︺︾﹀﹄﹚﹜﹞！＂％＇），．：；？］｀｜｝～￠",
            T::Text),
        KEY(unit, print_zfh, u"·‘“＄．￡￥", T::Text),
        KEY(unit, print_zfh1, u"〈《「『【〔〖〝﹙﹛﹝（［｛", T::Text),
        KEY(unit, print_fgf, u"`", T::Text),
    };
}

#undef KEY

QString str(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

} // namespace

const QList<PrintStyleKey> &printStyleKeys()
{
    static const QList<PrintStyleKey> keys = buildStyleKeys();
    return keys;
}

const QList<PrintStyleKey> &printFlagKeys()
{
    static const QList<PrintStyleKey> keys = buildFlagKeys();
    return keys;
}

const QStringList &sizeNames()
{
    static const QStringList names = {QStringLiteral("小五"), QStringLiteral("五号"), QStringLiteral("小四"),
                                      QStringLiteral("四号"), QStringLiteral("小三"), QStringLiteral("三号"),
                                      QStringLiteral("小二"), QStringLiteral("二号"), QStringLiteral("小一"),
                                      QStringLiteral("一号"), QStringLiteral("小初"), QStringLiteral("初号")};
    return names;
}

double sizeNamePoints(const QString &name)
{
    static const double points[] = {10, 11, 12, 14, 15, 16, 18, 22, 24, 26, 36, 42};
    const qsizetype i = sizeNames().indexOf(name.trimmed());
    return i < 0 ? 16.0 : points[i];
}

const QList<int> &ruledLinePositions()
{
    static const QList<int> positions = {0,   36,  74,  114, 151, 191, 229, 268, 306, 346, 383, 423,
                                         461, 500, 538, 578, 615, 655, 693, 732, 770, 810, 854};
    return positions;
}

QString defaultConfirmationSentence()
{
    return QStringLiteral("以上笔录我已看过，与我所说的相符。");
}

QString styleFileMissingMessage()
{
    return QStringLiteral("打印参数设置文件不存在，程序退出！");
}

QString styleFilePath(const QString &programFolder, const QString &suffix, const QString &tail)
{
    return QDir(programFolder).filePath(QStringLiteral("sys/dysz") + suffix + tail + QStringLiteral(".ini"));
}

QString styleSuffix(const QString &programFolder, const QString &kind, const QString &printPerKind)
{
    if (printPerKind.trimmed() != u"1" || !isPlainFileName(kind.trimmed()))
        return {};
    const QString suffix = u'_' + kind.trimmed();
    return QFileInfo::exists(styleFilePath(programFolder, suffix)) ? suffix : QString();
}

double styleNumber(const QString &value, double defaultValue, bool *ok)
{
    const QString t = value.trimmed();
    if (t.isEmpty()) {
        if (ok)
            *ok = true;
        return defaultValue;
    }
    bool good = false;
    const double v = t.toDouble(&good);
    const bool finite = good && std::isfinite(v) && std::abs(v) < 1e7;
    if (ok)
        *ok = finite;
    return finite ? v : defaultValue;
}

QStringList invalidNumericValues(const PrintStyle &style)
{
    QStringList bad;
    auto check = [&](const PrintStyleKey &k) {
        if (k.type != T::Integer && k.type != T::Decimal)
            return;
        bool ok = true;
        styleNumber(style.*k.field, 0, &ok);
        if (!ok)
            bad << QString::fromUtf16(k.key) + u'=' + style.*k.field;
    };
    for (const auto &k : printStyleKeys())
        check(k);
    for (const auto &k : printFlagKeys())
        check(k);
    return bad;
}

void readPrintStyleFile(const QString &file, PrintStyle &style, bool readTitle)
{
    const IniDocument ini = IniDocument::load(file);
    for (const auto &k : printStyleKeys()) {
        const QString key = QString::fromUtf16(k.key);
        QString v = ini.value(QString::fromUtf16(k.section), key);
        if (k.field == &PrintStyle::thnr_hs && v.isEmpty())
            v = ini.value(QString::fromUtf16(StyleSection::Other), key);
        if (k.field == &PrintStyle::blmc) {
            style.blmc = readTitle ? v : QString();
            if (style.blmc.isEmpty())
                style.blmc = style.kind;
            continue;
        }
        style.*k.field = v.isEmpty() ? str(k.defaultValue) : v;
    }
    style.pageheight = QStringLiteral("854");
    if (style.gdnr_align.trimmed() == u"自动编排")
        style.gdnr_top = QStringLiteral("85");
    style.leftMarginCm = styleNumber(style.leftmargin, 0);
    style.topMarginCm = styleNumber(style.topmargin, 0);
    style.rightMarginCm = styleNumber(style.rightmargin, 0);
    style.bottomMarginCm = styleNumber(style.bottommargin, 0);
}

void readPrintFlags(const IniDocument &ini, PrintStyle &style)
{
    for (const auto &k : printFlagKeys()) {
        const QString v = ini.value(QString::fromUtf16(k.section), QString::fromUtf16(k.key));
        style.*k.field = v.isEmpty() ? str(k.defaultValue) : v;
    }
    style.lineWidth = 2 * int(styleNumber(style.print_line_zs, 56));
}

namespace {

// A numeric key's value; blank text gives the key's default.
double numberOf(const PrintStyle &style, QString PrintStyle::*field)
{
    for (const auto &k : printStyleKeys())
        if (k.field == field)
            return styleNumber(style.*field, styleNumber(str(k.defaultValue), 0));
    return styleNumber(style.*field, 0);
}

bool isOne(const QString &value)
{
    return value.trimmed() == u"1";
}

// The alignment names; any other name stands as otherName does.
StyleAlign alignOf(const QString &value, StyleAlign otherName)
{
    const QString t = value.trimmed();
    if (t == u"居左")
        return StyleAlign::Left;
    if (t == u"居中")
        return StyleAlign::Center;
    if (t == u"居右")
        return StyleAlign::Right;
    if (t == u"自定义")
        return StyleAlign::Custom;
    return otherName;
}

Printing::FontSpec fontOf(const QString &family, const QString &size, bool bold)
{
    return Printing::FontSpec{family.trimmed(), sizeNamePoints(size), bold};
}

StyleElement elementOf(const PrintStyle &s, const QString &text, const QString &align, QString PrintStyle::*left,
                       QString PrintStyle::*top, const QString &font, const QString &size, const QString &bold,
                       StyleAlign otherName = StyleAlign::Center)
{
    return StyleElement{text, alignOf(align, otherName), numberOf(s, left), numberOf(s, top),
                        fontOf(font, size, isOne(bold))};
}

CountNumerals countNumeralsOf(const QString &value)
{
    const QString t = value.trimmed();
    return t == u"不显示"         ? CountNumerals::Hidden
           : t == u"中文数字[一]" ? CountNumerals::Chinese
                                  : CountNumerals::Arabic;
}

Printing::Ruling rulingOf(const QString &value)
{
    const QString t = value.trimmed();
    return t == u"空白" ? Printing::Ruling::None : t == u"带虚线" ? Printing::Ruling::Dashed : Printing::Ruling::Solid;
}

BodyIndent indentOf(const QString &value)
{
    const QString t = value.trimmed();
    return t == u"悬挂缩进" ? BodyIndent::Hanging : t == u"首行缩进" ? BodyIndent::FirstLine : BodyIndent::None;
}

SignaturePlace signaturePlaceOf(const QString &value)
{
    const QString t = value.trimmed();
    if (t.isEmpty() || t == u"不显示")
        return SignaturePlace::Hidden;
    if (t == u"内容尾部")
        return SignaturePlace::AfterContent;
    if (t == u"末页尾部")
        return SignaturePlace::LastPageFoot;
    if (t == u"每页尾部")
        return SignaturePlace::EveryPageFoot;
    return SignaturePlace::Appended;
}

PageNumberParts pageNumberPartsOf(const QString &value)
{
    const QString t = value.trimmed();
    return t == u"3"   ? PageNumberParts::PageAndTotal
           : t == u"1" ? PageNumberParts::Page
           : t == u"2" ? PageNumberParts::Total
                       : PageNumberParts::None;
}

PageNumberPlace pageNumberPlaceOf(const QString &value)
{
    const QString t = value.trimmed();
    return t == u"自定义"   ? PageNumberPlace::Custom
           : t == u"右上角" ? PageNumberPlace::TopRight
                            : PageNumberPlace::BottomRight;
}

} // namespace

PrintStyleValues printStyleValues(const PrintStyle &s)
{
    using P = PrintStyle;
    PrintStyleValues v;
    v.marginsCm = QMarginsF(numberOf(s, &P::leftmargin), numberOf(s, &P::topmargin), numberOf(s, &P::rightmargin),
                            numberOf(s, &P::bottommargin));
    v.pageWidth = numberOf(s, &P::pagewidth);

    v.unitName = elementOf(s, s.dwmc, s.dwmc_align, &P::dwmc_left, &P::dwmc_top, s.dwmc_font, s.dwmc_size, s.dwmc_bold);
    v.secondUnitName =
        elementOf(s, s.dwmc1, s.dwmc1_align, &P::dwmc1_left, &P::dwmc1_top, s.dwmc1_font, s.dwmc1_size, s.dwmc1_bold);
    v.title = elementOf(s, s.blmc, s.blmc_align, &P::blmc_left, &P::blmc_top, s.blmc_font, s.blmc_size, s.blmc_bold);
    v.titleRule = numberOf(s, &P::blmc_topline);
    v.titleRuleTop = numberOf(s, &P::blmc_topline_top);
    v.talkCount = elementOf(s, {}, s.thcs_align, &P::thcs_left, &P::thcs_top, s.thcs_font, s.thcs_size, s.thcs_bold,
                            StyleAlign::Right);
    v.countNumerals = countNumeralsOf(s.thcs_style);

    v.particularsCustom = s.gdnr_align.trimmed() == u"自定义";
    v.particularsLeft = numberOf(s, &P::gdnr_left);
    v.particularsTop = numberOf(s, &P::gdnr_top);
    v.particularsFont = fontOf(s.gdnr_font, s.gdnr_size, isOne(s.gdnr_bold));
    v.particularsLineSpace = numberOf(s, &P::gdnr_linespace);
    v.particularsRule = numberOf(s, &P::gdnr_topline);
    v.particularsRuleTop = numberOf(s, &P::gdnr_topline_top);
    v.firstPageRows = numberOf(s, &P::gdnr_blsy_hs);

    v.bodyFont = fontOf(s.thnr_font, s.thnr_size, s.thnr_bold.trimmed() != u"0");
    v.ruling = rulingOf(s.thnr_gs);
    v.indent = indentOf(s.thnr_sj);
    v.signatures = signaturePlaceOf(s.thnr_qm_wz);
    v.closingMark = isOne(s.thnr_yxkb);

    v.header = elementOf(s, s.header, s.header_align, &P::header_left, &P::header_top, s.header_font, s.header_size,
                         s.header_bold);
    v.headerOnFirstPage = isOne(s.header_syxs);
    v.footSignature = elementOf(s, s.footer_blqmmc, s.footer_blqm_align, &P::footer_blqm_left, &P::footer_blqm_top,
                                s.footer_blqm_font, s.footer_blqm_size, s.footer_blqm_bold);
    v.pageNumbers = elementOf(s, {}, {}, &P::footer_ym_left, &P::footer_ym_top, s.footer_ym_font, s.footer_ym_size,
                              s.footer_ym_bold);
    v.pageNumberParts = pageNumberPartsOf(s.footer_ym_gs);
    v.pageNumberPlace = pageNumberPlaceOf(s.footer_ym_wz);
    v.checkCodes = isOne(s.footer_jym);

    v.lineChars = s.print_line_zs;
    v.breakVariant = s.print_zwhyys.trimmed().isEmpty() ? QStringLiteral("2") : s.print_zwhyys.trimmed();
    v.noStart = s.print_bdfh;
    v.noEnd = s.print_bdfh_;
    v.closing = s.print_yfh;
    v.opening = s.print_zfh1;
    v.filler = s.print_fgf.isEmpty() ? QChar(u'`') : s.print_fgf.at(0);
    v.kind = s.kind;
    v.notNumbers = invalidNumericValues(s);
    return v;
}

bool loadPrintStyle(const QString &programFolder, const QString &kind, PrintStyle &style, bool reportMissing)
{
    const QString mainFile = styleFilePath(programFolder, {});
    if (!QFileInfo::exists(mainFile)) {
        if (reportMissing)
            showMessage({QStringLiteral("提示"), styleFileMissingMessage(), MsgIcon::Error, MsgButtons::Ok});
        return false;
    }
    style.kind = kind.trimmed();
    const IniDocument unitInfo = IniDocument::load(QDir(programFolder).filePath(QStringLiteral("sys/dwsz.ini")));
    style.suffix =
        styleSuffix(programFolder, style.kind, unitInfo.value(QStringLiteral("UnitInfo"), QStringLiteral("print_ys")));
    readPrintStyleFile(styleFilePath(programFolder, style.suffix), style, !style.suffix.isEmpty());
    readPrintFlags(unitInfo, style);
    return true;
}

// ---- particulars list ------------------------------------------------------

QStringList ParticularsItem::fieldNames() const
{
    QStringList names;
    static const QRegularExpression re(QStringLiteral("\\[([^\\]]*)\\]"));
    auto it = re.globalMatch(field);
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

ParticularsItem parseParticularsItem(const QString &value)
{
    ParticularsItem item;
    item.raw = value;
    const QString v = value.trimmed();
    item.shown = v.startsWith(u'S');
    // The status letter and an optional alignment letter lead the value.
    qsizetype pos = 0;
    if (pos < v.size() && (v[pos] == u'S' || v[pos] == u'F' || v[pos] == u's' || v[pos] == u'f'))
        ++pos;
    if (pos < v.size() && (v[pos] == u'L' || v[pos] == u'R' || v[pos] == u'C')) {
        item.alignment = v[pos];
        ++pos;
    }
    const QString body = v.mid(pos);
    qsizetype dash = body.indexOf(u'-');
    const qsizetype open = body.indexOf(u'{');
    if (open >= 0 && (dash < 0 || open < dash)) {
        item.braced = true;
        item.label = body.left(open);
        const qsizetype close = body.indexOf(u'}', open + 1);
        item.field =
            close >= 0 ? body.mid(open + 1, close - open - 1) : body.mid(open + 1, dash < 0 ? -1 : dash - open - 1);
        const qsizetype last = body.lastIndexOf(u'}');
        if (last > open) {
            // The width follows the first "-" after the field: a "-" inside the braces belongs to the field.
            dash = body.indexOf(u'-', last);
            item.trailing = body.mid(last + 1, dash < 0 ? -1 : dash - last - 1);
        }
    } else {
        item.label = dash >= 0 ? body.left(dash) : body;
    }
    item.valid = dash >= 0;
    item.widthText = dash >= 0 ? body.mid(dash + 1).trimmed() : QString();
    item.width = std::max(0.0, styleNumber(item.widthText, 0));
    return item;
}

QString relabel(const QString &label, const QString &kind)
{
    if (!label.contains(QStringLiteral("谈话")))
        return label;
    QString k = kind;
    k.remove(u' ');
    k.remove(QChar(0x3000));
    k.remove(QStringLiteral("笔录"));
    k = k.trimmed();
    if (k.size() < 2)
        return label;
    QString out = label;
    out.replace(QStringLiteral("谈话"), k.right(2));
    return out;
}

QString rebuildParticularsItem(const ParticularsItem &item, bool shown)
{
    if (shown == item.shown)
        return item.raw;
    // Only the status letter changes: the alignment letter (or its absence,
    // a justified value), the label, the field and the width stay as stored.
    QString out = item.raw;
    qsizetype at = 0;
    while (at < out.size() && out[at].isSpace())
        ++at;
    const QChar status = shown ? u'S' : u'F';
    if (at < out.size() && QStringView(u"SFsf").contains(out[at]))
        out[at] = status;
    else
        out.insert(at, status);
    return out;
}

QStringList readParticulars(const QString &programFolder, const QString &suffix)
{
    const IniDocument ini = IniDocument::load(styleFilePath(programFolder, suffix, QStringLiteral("_gdnr")));
    QList<QPair<int, QString>> numbered;
    QStringList others;
    for (const auto &e : ini.entries(QString::fromUtf16(StyleSection::ParticularsList))) {
        bool ok = false;
        const int n = e.first.toInt(&ok);
        if (ok)
            numbered.append({n, e.second});
        else
            others << e.second;
    }
    std::stable_sort(numbered.begin(), numbered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList values;
    for (const auto &p : numbered)
        values << p.second;
    return values + others;
}

QStringList readSignatureLines(const QString &programFolder, const QString &suffix)
{
    const IniDocument ini = IniDocument::load(styleFilePath(programFolder, suffix, QStringLiteral("_thnrqm")));
    QStringList lines;
    for (const auto &e : ini.entries(QString::fromUtf16(StyleSection::Signatures)))
        lines << e.second;
    return lines;
}
