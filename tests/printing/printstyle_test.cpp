/*
 * Checks how the print style is read from the ini files under sys/ and turned into values for
 * composing pages. A load picks either the common style or the kind's own, fills gaps with
 * defaults and yields texts; a second step converts those into numbers and choices and lists what
 * is not a number. The fixture works on a temporary home, so tests may rewrite or delete style
 * files. The last tests need no files: they check size names and the small format that describes
 * one item of the particulars block.
 */
#include "core/utilities.h"
#include "printing/printstyle.h"
#include "testhome.h"

#include <QDir>
#include <QFile>

#include <functional>

using namespace Qt::StringLiterals;

// Adds a way to replace a whole style file, for tests in which keys must be absent.
class PrintStyleTest : public TestHome
{
protected:
    // Truncates the file, so whatever is not in the text is missing afterwards. That differs from
    // changing one key with writeIni.
    void writeStyle(const QString &relative, const QString &text)
    {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text is stored as UTF-8 with a byte order mark in front.
        f.write(text.toUtf8().prepend("\xEF\xBB\xBF"));
    }
};

TEST_F(PrintStyleTest, MissingKeysTakeTheirDefaultsAndTheFixedRules)
{
    // Only four keys are present, and two of them are there to be overruled: the title and the top
    // position must not come through.
    writeStyle(u"sys/dysz.ini"_s, u"[页面设置]\npageheight=900\nleftmargin=2.8\n[笔录名称设置]\nblmc=别的标题\n"
                                  u"[笔录规定内容设置]\ngdnr_top=300\n"_s);
    PrintStyle s;
    ASSERT_TRUE(loadPrintStyle(m_home, u"讯问笔录"_s, s));
    // The 900 in the file does not survive; the height reads 854.
    EXPECT_EQ(s.pageheight, u"854"_s);
    EXPECT_EQ(s.pagewidth, u"604"_s);
    // The margin is also available as a number in centimetres, beside the texts.
    EXPECT_DOUBLE_EQ(s.leftMarginCm, 2.8);
    EXPECT_EQ(s.gdnr_top, u"85"_s);   // automatic placement
    EXPECT_EQ(s.blmc, u"讯问笔录"_s); // one style for all kinds: the title is the kind
    EXPECT_EQ(s.dwmc_font, u"黑体"_s);
    EXPECT_EQ(s.dwmc_size, u"二号"_s);
    EXPECT_EQ(s.thcs_style, u"阿拉伯数字[1]"_s);
    EXPECT_EQ(s.thnr_sj, u"悬挂缩进"_s);
    EXPECT_EQ(s.footer_ym_wz, u"右下角"_s);
    EXPECT_EQ(s.gdnr_blsy_hs, u"20"_s);
    EXPECT_EQ(s.thnr_linespace, u"29"_s);
    EXPECT_EQ(s.print_fgf, u"`"_s);
    // The width is twice the 28 of the setting.
    EXPECT_EQ(s.lineWidth, 56); // print_line_zs = 28 as shipped
    // Missing keys are normal and must not bring up a message.
    EXPECT_TRUE(m_messages.shown().isEmpty());

    // With the alignment set to 自定义 the stored top position counts, so the same 300 that gave 85
    // above is now kept.
    writeStyle(u"sys/dysz.ini"_s, u"[笔录规定内容设置]\ngdnr_align=自定义\ngdnr_top=300\n"_s);
    ASSERT_TRUE(loadPrintStyle(m_home, u"讯问笔录"_s, s));
    EXPECT_EQ(s.gdnr_top, u"300"_s);
}

TEST_F(PrintStyleTest, PerKindFilesOnlyWhenTheScopeSaysSoAndTheFileExists)
{
    const QString unit = path(u"sys/dwsz.ini"_s);
    // The file exists, but the scope setting still says one style for all, so neither its title
    // nor its suffix may show up.
    writeStyle(u"sys/dysz_谈话笔录.ini"_s, u"[笔录名称设置]\nblmc=专用标题\n[单位名称设置]\ndwmc1=第二行\n"_s);
    PrintStyle s;
    ASSERT_TRUE(loadPrintStyle(m_home, u"谈话笔录"_s, s));
    EXPECT_EQ(s.suffix, QString()); // print_ys = 0
    EXPECT_EQ(s.blmc, u"谈话笔录"_s);

    ASSERT_TRUE(writeIni(unit, u"UnitInfo"_s, u"print_ys"_s, u"1"_s));
    // The suffix now names the kind's file, and its own title is kept instead of being replaced by
    // the kind.
    ASSERT_TRUE(loadPrintStyle(m_home, u"谈话笔录"_s, s));
    EXPECT_EQ(s.suffix, u"_谈话笔录"_s);
    EXPECT_EQ(s.blmc, u"专用标题"_s);
    EXPECT_EQ(s.dwmc1, u"第二行"_s);

    // The same object still holds the suffix of the previous load, so falling back to the common
    // file has to clear it.
    ASSERT_TRUE(loadPrintStyle(m_home, u"询问笔录"_s, s)); // no file of its own
    EXPECT_EQ(s.suffix, QString());
    EXPECT_EQ(readParticulars(m_home, s.suffix).size(), 7);
    EXPECT_EQ(readSignatureLines(m_home, s.suffix).size(), 4);
}

// A kind that came in with an imported record and reads as a path walks out
// of sys/: its "style file" there is never read.
TEST_F(PrintStyleTest, KindThatIsNoFileNameHasNoStyleOfItsOwn)
{
    // Without this setting no file of a kind is looked for, and the test would pass without
    // proving anything.
    ASSERT_TRUE(writeIni(path(u"sys/dwsz.ini"_s), u"UnitInfo"_s, u"print_ys"_s, u"1"_s));
    ASSERT_TRUE(QDir(m_home).mkpath(u"x"_s));
    // With this folder present the joined path can be followed: sys/dysz_a, up to sys, up to the
    // home, then x/evil.ini, which is a real file.
    ASSERT_TRUE(QDir(m_home).mkpath(u"sys/dysz_a"_s));
    writeStyle(u"x/evil.ini"_s, u"[笔录名称设置]\nblmc=外来标题\n"_s);
    PrintStyle s;
    // The load itself succeeds, using the common style; only the kind's own file is passed over.
    ASSERT_TRUE(loadPrintStyle(m_home, u"a/../../x/evil"_s, s));
    EXPECT_EQ(s.suffix, QString());
    EXPECT_NE(s.blmc, u"外来标题"_s);
}

TEST_F(PrintStyleTest, MissingStyleFileIsReported)
{
    QFile::remove(path(u"sys/dysz.ini"_s));
    PrintStyle s;
    // A marker that shows whether a failed load touches the caller's object; it must not.
    s.dwmc = u"unchanged"_s;
    EXPECT_FALSE(loadPrintStyle(m_home, u"谈话笔录"_s, s));
    EXPECT_EQ(m_messages.lastText(), u"打印参数设置文件不存在，程序退出！"_s);
    EXPECT_EQ(m_messages.shown().back().icon, MsgIcon::Error);
    EXPECT_EQ(s.dwmc, u"unchanged"_s);
    // Start-up stays silent and runs on.
    m_messages.clear();
    // The style file is still gone here, and a start must neither stop nor show a message because
    // of it.
    restart();
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

// What the style files hold, good or bad, as the pages are composed from it:
// a blank or missing number is its key's default, text where a number stands
// is named (and nothing is composed), an unknown name of a choice counts as
// the choice the composition has always taken for it.
TEST_F(PrintStyleTest, StoredTextsReadIntoTypedValues)
{
    using V = PrintStyleValues;
    // Each row puts one value into an otherwise shipped file. For example, pagewidth=1e8 is out of
    // range, so the width stays 604 and the entry is listed as not a number, while a blank
    // gdnr_linespace quietly gives 40.
    const struct
    {
        const char16_t *section, *key, *value;
        // A condition per row instead of one expected value, because the rows look at fields of
        // different types and some check two things together.
        std::function<bool(const V &)> holds;
        const char *what;
    } cases[] = {
        // clang-format off
        {u"页面设置",       u"leftmargin",   u"2.8",     [](const V &v) { return v.marginsCm.left() == 2.8; }, "margin in cm"},
        {u"页面设置",       u"pagewidth",    u"1e8",     [](const V &v) { return v.pageWidth == 604 && v.notNumbers == QStringList{u"pagewidth=1e8"_s}; }, "out of range"},
        {u"单位名称设置",   u"dwmc_left",    u"",        [](const V &v) { return v.unitName.left == 0 && v.notNumbers.isEmpty(); }, "empty key"},
        {u"单位名称设置",   u"dwmc_left",    u" 12.5 ",  [](const V &v) { return v.unitName.left == 12.5; }, "blanks around"},
        {u"单位名称设置",   u"dwmc_left",    u"abc",     [](const V &v) { return v.notNumbers == QStringList{u"dwmc_left=abc"_s}; }, "letters"},
        {u"单位名称设置",   u"dwmc_top",     u"12a",     [](const V &v) { return v.notNumbers == QStringList{u"dwmc_top=12a"_s}; }, "trailing letter"},
        {u"单位名称设置",   u"dwmc_size",    u"八号",    [](const V &v) { return v.unitName.font.points == 16; }, "unknown size"},
        {u"单位名称设置",   u"dwmc_bold",    u"2",       [](const V &v) { return !v.unitName.font.bold; }, "bold is 1 only"},
        {u"单位名称设置",   u"dwmc_align",   u" 自定义 ", [](const V &v) { return v.unitName.align == StyleAlign::Custom; }, "custom"},
        {u"谈话次数设置",   u"thcs_align",   u"斜放",    [](const V &v) { return v.talkCount.align == StyleAlign::Right; }, "count: unknown is right"},
        {u"谈话次数设置",   u"thcs_style",   u"中文数字[一]", [](const V &v) { return v.countNumerals == CountNumerals::Chinese; }, "numerals"},
        {u"页眉设置",       u"header_align", u"斜放",    [](const V &v) { return v.header.align == StyleAlign::Center; }, "header: unknown is centred"},
        {u"笔录规定内容设置", u"gdnr_linespace", u" ",   [](const V &v) { return v.particularsLineSpace == 40 && v.notNumbers.isEmpty(); }, "blank number"},
        {u"笔录规定内容设置", u"gdnr_top",   u"300",     [](const V &v) { return v.particularsTop == 85 && !v.particularsCustom; }, "automatic: 85"},
        {u"笔录内容设置",   u"thnr_bold",    u"2",       [](const V &v) { return v.bodyFont.bold; }, "body bold unless 0"},
        {u"笔录内容设置",   u"thnr_gs",      u"彩色",    [](const V &v) { return v.ruling == Printing::Ruling::Solid; }, "unknown ruling"},
        {u"笔录内容设置",   u"thnr_gs",      u"带虚线",  [](const V &v) { return v.ruling == Printing::Ruling::Dashed; }, "dashed"},
        {u"笔录内容设置",   u"thnr_qm_wz",   u"",        [](const V &v) { return v.signatures == SignaturePlace::Hidden; }, "empty: the default"},
        {u"笔录内容设置",   u"thnr_qm_wz",   u" 每页尾部", [](const V &v) { return v.signatures == SignaturePlace::EveryPageFoot; }, "every page"},
        {u"笔录内容设置",   u"thnr_qm_wz",   u"文末",    [](const V &v) { return v.signatures == SignaturePlace::Appended; }, "unknown place"},
        {u"笔录内容设置",   u"thnr_sj",      u"无",      [](const V &v) { return v.indent == BodyIndent::None; }, "no indent"},
        {u"页脚设置",       u"footer_ym_gs", u"9",       [](const V &v) { return v.pageNumberParts == PageNumberParts::None; }, "no page numbers"},
        {u"页脚设置",       u"footer_ym_wz", u"左下角",  [](const V &v) { return v.pageNumberPlace == PageNumberPlace::BottomRight; }, "unknown corner"},
        {u"页脚设置",       u"footer_jym",   u" 1 ",     [](const V &v) { return v.checkCodes; }, "check codes"},
        // clang-format on
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // QFile::copy does not overwrite, so the old file has to go first. The fresh copy also
        // removes what the previous row wrote.
        ASSERT_TRUE(QFile::remove(path(u"sys/dysz.ini"_s)));
        ASSERT_TRUE(QFile::copy(QDir(shippedDataDir()).filePath(u"sys/dysz.ini"_s), path(u"sys/dysz.ini"_s)));
        ASSERT_TRUE(writeIni(path(u"sys/dysz.ini"_s), QString::fromUtf16(c.section), QString::fromUtf16(c.key),
                             QString::fromUtf16(c.value)));
        PrintStyle s;
        ASSERT_TRUE(loadPrintStyle(m_home, u"谈话笔录"_s, s));
        // Loading keeps the raw texts; only this conversion turns them into typed values, so
        // faulty texts get through the load above without failing it.
        EXPECT_TRUE(c.holds(printStyleValues(s)))
            << QString::fromUtf16(c.key).toStdString() << "=" << QString::fromUtf16(c.value).toStdString();
    }
}

// An unknown size name gives 16 points, the same as 三号, so 七号 cannot be told from it by the
// result.
TEST(PrintStyleValues, SizeNamesAndNumbers)
{
    EXPECT_EQ(sizeNamePoints(u"小五"_s), 10);
    EXPECT_EQ(sizeNamePoints(u"三号"_s), 16);
    EXPECT_EQ(sizeNamePoints(u"初号"_s), 42);
    EXPECT_EQ(sizeNamePoints(u"七号"_s), 16);
    PrintStyle s;
    // Only this text is reported, as key=text; the valid decimal and whole number are not, nor are
    // the fields left untouched.
    s.pagewidth = u"abc"_s;
    s.leftmargin = u"2.8"_s;
    s.gdnr_linespace = u"40"_s;
    EXPECT_EQ(invalidNumericValues(s), QStringList{u"pagewidth=abc"_s});
}

// An item is written as a status letter, an optional alignment letter, a label, a field in braces,
// trailing text, and a width after a dash.
TEST(PrintStyleValues, ParticularsItems)
{
    struct Case
    {
        QString value;
        bool shown;
        // A null character means that the item has no alignment letter.
        QChar align;
        QString label, field, trailing, width;
        // False when there is no width, although the status and the label are still read.
        bool valid;
    };
    // In the second row F means not shown, R is the alignment, the label is empty, 同志 follows the
    // field and 100 is the width.
    const QList<Case> cases = {
        {u"S时间：{[thsj]}-500"_s, true, {}, u"时间："_s, u"[thsj]"_s, {}, u"500"_s, true},
        {u"FR{[thdx_xm]}同志-100"_s, false, u'R', {}, u"[thdx_xm]"_s, u"同志"_s, u"100"_s, true},
        {u"SC备注-80"_s, true, u'C', u"备注"_s, {}, {}, u"80"_s, true},
        {u"SL谈话人：{[gthr_xm]}-220"_s, true, u'L', u"谈话人："_s, u"[gthr_xm]"_s, {}, u"220"_s, true},
        {u"S没有宽度"_s, true, {}, u"没有宽度"_s, {}, {}, {}, false},
    };
    for (const Case &c : cases) {
        const ParticularsItem item = parseParticularsItem(c.value);
        EXPECT_EQ(item.shown, c.shown) << c.value.toStdString();
        EXPECT_EQ(item.alignment, c.align) << c.value.toStdString();
        EXPECT_EQ(item.label, c.label) << c.value.toStdString();
        EXPECT_EQ(item.field, c.field) << c.value.toStdString();
        EXPECT_EQ(item.trailing, c.trailing) << c.value.toStdString();
        EXPECT_EQ(item.widthText, c.width) << c.value.toStdString();
        EXPECT_EQ(item.valid, c.valid) << c.value.toStdString();
    }
    // The word 谈话 in the label gives way to the kind without its 笔录, and blanks inside the kind
    // are dropped: " 调查 笔录" turns 被谈话人 into 被调查人. A label without that word stays as it is.
    EXPECT_EQ(relabel(u"被谈话人："_s, u"讯问笔录"_s), u"被讯问人："_s);
    EXPECT_EQ(relabel(u"被谈话人："_s, u" 调查 笔录"_s), u"被调查人："_s);
    EXPECT_EQ(relabel(u"时间："_s, u"讯问笔录"_s), u"时间："_s);

    // Saving: an item whose tick stays is written as it was read; a ticked or
    // unticked one changes its status letter only. A value without an
    // alignment letter stays without one (justified), and reads back the same.
    const struct
    {
        QString value;
        bool shown;
        // Apart from the status letter the text is kept to the character, including a field
        // without brackets or braces and a blank before the width. A small s is written back as a
        // capital.
        QString saved;
    } saves[] = {
        {u"S时间：{[thsj]}-500"_s, true, u"S时间：{[thsj]}-500"_s},
        {u"S时间：{[thsj]}-500"_s, false, u"F时间：{[thsj]}-500"_s},
        {u"FR{[thdx_xm]}同志-100"_s, true, u"SR{[thdx_xm]}同志-100"_s},
        {u"SC备注-80"_s, true, u"SC备注-80"_s},
        {u"S时间：{thsj}-500"_s, false, u"F时间：{thsj}-500"_s},
        {u"S时间：[thsj]- 500"_s, false, u"F时间：[thsj]- 500"_s},
        {u"SR{[dw-zw]}同志-100"_s, false, u"FR{[dw-zw]}同志-100"_s},
        {u"s备注-80"_s, true, u"S备注-80"_s},
        {u"L备注-80"_s, true, u"SL备注-80"_s}, // no status letter: one is put in front
        {u"S没有宽度"_s, false, u"F没有宽度"_s},
    };
    for (const auto &c : saves) {
        const ParticularsItem item = parseParticularsItem(c.value);
        const QString saved = rebuildParticularsItem(item, c.shown);
        EXPECT_EQ(saved, c.saved) << c.value.toStdString();
        // The saved text is parsed again, since a changed or added status letter must not shift
        // how the rest is read.
        const ParticularsItem again = parseParticularsItem(saved);
        EXPECT_EQ(again.shown, c.shown) << c.value.toStdString();
        EXPECT_EQ(again.alignment, item.alignment) << c.value.toStdString();
        EXPECT_EQ(again.label, item.label) << c.value.toStdString();
        EXPECT_EQ(again.field, item.field) << c.value.toStdString();
        EXPECT_EQ(again.widthText, item.widthText) << c.value.toStdString();
    }
    // The dash inside the field name must not be taken for the one before the width; here the
    // width is 100 and 同志 stays the trailing text.
    const ParticularsItem dashed = parseParticularsItem(u"SR{[dw-zw]}同志-100"_s);
    EXPECT_EQ(dashed.field, u"[dw-zw]"_s);
    EXPECT_EQ(dashed.trailing, u"同志"_s);
    EXPECT_EQ(dashed.widthText, u"100"_s);
}
