#include "core/clock.h"
#include "core/gbkcodec.h"
#include "printing/linebreak.h"
#include "printing/printstyle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

#include <memory>

using namespace LineBreak;
using namespace Qt::StringLiterals;

namespace {

// Settings as a default style gives them, with N characters per line.
Settings settingsFor(int chars, const QString &indent = QStringLiteral("无"))
{
    PrintStyle style;
    for (const auto &k : printFlagKeys())
        style.*k.field = QString::fromUtf16(k.defaultValue);
    style.thnr_size = QStringLiteral("三号");
    style.thnr_bold = QStringLiteral("0");
    style.pagewidth = QStringLiteral("604");
    style.gdnr_blsy_hs = QStringLiteral("20");
    Settings s = settingsFromStyle(style, 1);
    s.lineChars = QString::number(chars);
    s.indent = indent;
    s.signaturePosition = QStringLiteral("不显示");
    return s;
}

// Cells of a text counted per character (a surrogate pair is one character).
int cells(const QString &text)
{
    int n = 0;
    for (char32_t c : text.toUcs4())
        n += c < 0x80 ? 1 : 2;
    return n;
}

QStringList texts(const Result &r)
{
    QStringList out;
    for (const auto &l : r.content)
        out << l.text;
    return out;
}

} // namespace

TEST(LineBreak, MetricsComeFromThePointSizeAlone)
{
    EXPECT_EQ(metricsForPoints(16).H, 21);
    EXPECT_DOUBLE_EQ(metricsForPoints(16).A, 10.5);
    EXPECT_EQ(metricsForPoints(12).H, 16);
    EXPECT_EQ(metricsForPoints(22).H, 29);
}

TEST(LineBreak, WidthCheckLowersTooLargeLineCountsUntilTheLineFits)
{
    Settings s = settingsFor(56);
    EXPECT_EQ(checkedLineChars(s), 28); // 604 - 10.5 - 21 x 28 = 5.5
    s.lineChars = QStringLiteral("28");
    EXPECT_EQ(checkedLineChars(s), 28); // a sane value stays
    s.lineChars = QStringLiteral("20");
    EXPECT_EQ(checkedLineChars(s), 20);
    s.bold = true;
    s.lineChars = QStringLiteral("56");
    EXPECT_EQ(checkedLineChars(s), 27); // 604 - 21 - 21 x 27 = 16 >= -3, 28 gives -5
    s.lineChars = QStringLiteral("abc");
    s.bold = false;
    EXPECT_EQ(checkedLineChars(s), 28); // text falls back to 56, then narrowed
    EXPECT_EQ(layoutContent({QStringLiteral("问：好")}, settingsFor(56)).lineWidth, 56);
}

namespace {

// One paragraph broken at a given number of characters per line.
struct BreakCase
{
    const char16_t *name;
    const char16_t *indent;
    const char16_t *paragraph;
    QStringList lines;
};

void expectBreaks(const QList<BreakCase> &cases, int charsPerLine)
{
    for (const auto &c : cases) {
        const Result r =
            layoutContent({QString::fromUtf16(c.paragraph)}, settingsFor(charsPerLine, QString::fromUtf16(c.indent)));
        const std::string name = QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(texts(r), c.lines) << name;
        EXPECT_EQ(r.contentLines, c.lines.size()) << name;
        for (const auto &l : r.content)
            EXPECT_LE(cells(l.text), r.lineWidth) << name;
    }
}

} // namespace

TEST(LineBreak, BreakRulesTable)
{
    // Five characters (10 cells) per line.
    const QList<BreakCase> cases = {
        {u"exact width is one unfilled line", u"无", u"一二三四五", {u"一二三四五"_s}},
        {u"full stop goes down with the character before it", u"无", u"一二三四五。", {u"一二三四"_s, u"五。"_s}},
        {u"runs of closing marks go down together", u"无", u"一二三四五。”", {u"一二三四"_s, u"五。”"_s}},
        {u"book title mark never ends a line", u"无", u"一二三四《五》", {u"一二三四"_s, u"《五》"_s}},
        {u"opening quote never ends a line", u"无", u"一二三四“五”", {u"一二三四"_s, u"“五”"_s}},
        {u"a number is not split", u"无", u"一二三四2019年", {u"一二三四"_s, u"2019年"_s}},
        {u"plain paragraph is not indented", u"悬挂缩进", u"一二三四五六七", {u"一二三四五"_s, u"六七"_s}},
        {u"answer hangs under its text",
         u"悬挂缩进",
         u"答：一二三四五六七八",
         {u"答：一二三"_s, u"    四五六"_s, u"    七八"_s}},
        {u"question with ASCII colon hangs", u"悬挂缩进", u"问:一二三四五六", {u"问:一二三"_s, u"    四五六"_s}},
        {u"first-line indent, no hanging",
         u"首行缩进",
         u"答：一二三四五六七",
         {u"    答：一"_s, u"二三四五六"_s, u"七"_s}},
        {u"no indent", u"无", u"答：一二三四五六七", {u"答：一二三"_s, u"四五六七"_s}},
        {u"empty paragraph is one empty line", u"悬挂缩进", u"", {u""_s}},
        {u"punctuation only breaks at the width", u"无", u"。。。。。。。", {u"。。。。。"_s, u"。。"_s}},
        {u"a long ASCII run breaks at the width", u"无", u"abcdefghijklmno", {u"abcdefghij"_s, u"klmno"_s}},
        {u"an ASCII run after text moves down whole", u"无", u"一二abcdefghij", {u"一二"_s, u"abcdefghij"_s}},
    };
    expectBreaks(cases, 5);
}

// A Latin run that would leave a line nothing but its opening ("问：", the
// indent) breaks at its last blank, or at the width without one; a run after
// other text still moves down whole.
TEST(LineBreak, LatinRunsBreakAtABlankRatherThanLeaveTheOpeningAlone)
{
    // Ten characters (20 cells) per line.
    const QList<BreakCase> cases = {
        {u"question then an English sentence",
         u"悬挂缩进",
         u"问：Please describe your account",
         {u"问：Please describe "_s, u"    your account"_s}},
        {u"an English sentence breaks between words",
         u"无",
         u"The account was opened in March.",
         {u"The account was "_s, u"opened in March."_s}},
        {u"answer then one long word breaks at the width",
         u"悬挂缩进",
         u"答：abcdefghijklmnopqrstuvwxyz",
         {u"答：abcdefghijklmnop"_s, u"    qrstuvwxyz"_s}},
        {u"first-line indent then English",
         u"首行缩进",
         u"Greetings to the whole world",
         {u"    Greetings to "_s, u"the whole world"_s}},
        {u"a run after other text still moves down whole",
         u"悬挂缩进",
         u"问：一二三Hello world",
         {u"问：一二三"_s, u"    Hello world"_s}},
        {u"continuation lines break between words",
         u"悬挂缩进",
         u"答：一二三四五六七八I went to the station after the meeting",
         {u"答：一二三四五六七八"_s, u"    I went to the "_s, u"    station after "_s, u"    the meeting"_s}},
    };
    expectBreaks(cases, 10);
}

TEST(LineBreak, OnlyShortenedLinesAreFilledAndLastLinesNever)
{
    const Result r = layoutContent({u"一二三四五。"_s, u"一二三四五"_s}, settingsFor(5));
    ASSERT_EQ(r.content.size(), 3);
    EXPECT_TRUE(r.content[0].filled());
    EXPECT_FALSE(r.content[1].filled()); // last line of its paragraph
    EXPECT_FALSE(r.content[2].filled()); // exactly the width
}

TEST(LineBreak, FillerCountsFollowTheMetrics)
{
    // H = 21: a full-width line short by one character gets a x (21 + 10) = 31
    // fillers over its gaps; the first character and the last one get none.
    Result r = layoutContent({u"一二三四五。"_s}, settingsFor(5));
    EXPECT_EQ(r.content[0].fillers, (QList<quint16>{0, 16, 15, 0}));
    EXPECT_EQ(r.content[0].withFillers(u'`'), QString(u"一二" + QString(16, u'`') + u"三" + QString(15, u'`') + u"四"));

    // A hanging continuation line short by one character: H + 11 = 32 fillers;
    // the four blanks stay as they are.
    r = layoutContent({u"答：一二三四五六。七八"_s}, settingsFor(5, u"悬挂缩进"_s));
    ASSERT_EQ(texts(r), (QStringList{u"答：一二三"_s, u"    四五"_s, u"    六。七"_s, u"    八"_s}));
    EXPECT_EQ(r.content[1].fillers, (QList<quint16>{0, 0, 0, 0, 32, 0}));
    EXPECT_TRUE(r.content[1].hanging);

    // Closing punctuation inside the line takes no share beyond the extra filler.
    r = layoutContent({u"一，二三四。五六"_s}, settingsFor(5));
    ASSERT_EQ(r.content[0].text, u"一，二三"_s);
    // g = 3 counted characters - 1 - 1 = 1 < 31: 31 each, no extras.
    EXPECT_EQ(r.content[0].fillers, (QList<quint16>{0, 0, 31, 0}));

    // An odd spare cell adds round((c + d) / 2) + 1 = 17 (bankers' rounding of 15.5 is 16).
    r = layoutContent({u"一二三a四五"_s}, settingsFor(5));
    ASSERT_EQ(r.content[0].text, u"一二三a四"_s);
    EXPECT_EQ(r.content[0].fillerCount(), 17);
}

TEST(LineBreak, SignatureLinesAtTheFootOfTheLastPage)
{
    EXPECT_EQ(blankLinesBeforeSignatures(10, 19, 2), 7);
    EXPECT_EQ(blankLinesBeforeSignatures(18, 19, 2), 21); // no room left: fills the next page
    EXPECT_EQ(blankLinesBeforeSignatures(19, 19, 2), 20); // page 1 full
    EXPECT_EQ(blankLinesBeforeSignatures(40, 19, 2), 21); // one free line on page 2: on to page 3
    EXPECT_EQ(blankLinesBeforeSignatures(39, 19, 2), 0);
    EXPECT_EQ(blankLinesBeforeSignatures(0, 0, 50), 0); // never negative

    Settings s = settingsFor(5);
    s.firstPageLines = 20 - 1;
    s.signaturePosition = u"末页尾部"_s;
    s.signatureLines = {u"被谈话人签字："_s, u"谈话人签字："_s};
    QStringList body;
    for (int i = 0; i < 10; ++i)
        body << u"问：好"_s;
    const Result r = layoutContent(body, s);
    EXPECT_EQ(r.contentLines, 10);
    ASSERT_EQ(r.content.size(), 10 + 7 + 2);
    EXPECT_EQ(r.content[10].kind, LineKind::Blank);
    EXPECT_EQ(r.content[10].text, u"    "_s);
    EXPECT_EQ(r.content[17].text, u"被谈话人签字："_s);
    EXPECT_TRUE(r.foot.isEmpty());
}

TEST(LineBreak, SignaturePlacesAndTheInquiryWording)
{
    Settings s = settingsFor(5);
    s.signatureLines = {u"被谈话人签字："_s};
    s.kind = u"调查笔录"_s;
    s.signaturePosition = u"每页尾部"_s;
    Result r = layoutContent({u"问：好"_s}, s);
    EXPECT_EQ(r.content.size(), 1);
    ASSERT_EQ(r.foot.size(), 1);
    EXPECT_EQ(r.foot[0].text, u"被调查人签字："_s);

    s.kind = u"谈话笔录"_s;
    s.signaturePosition = u"内容尾部"_s;
    r = layoutContent({u"问：好"_s}, s);
    ASSERT_EQ(r.content.size(), 2);
    EXPECT_EQ(r.content[1].text, u"被谈话人签字："_s);
    EXPECT_EQ(r.content[1].kind, LineKind::Signature);

    s.signaturePosition = u"不显示"_s;
    EXPECT_EQ(layoutContent({u"问：好"_s}, s).content.size(), 1);
}

TEST(LineBreak, VariantsOneAndZeroAndUnknown)
{
    Settings s = settingsFor(10); // variant 1: 10 cells, not doubled
    s.variant = u"1"_s;
    Result r = layoutContent({u"一二三四五。"_s}, s);
    EXPECT_EQ(r.lineWidth, 10);
    EXPECT_EQ(texts(r), (QStringList{u"一二三四"_s, u"五。"_s}));
    EXPECT_EQ(r.content[0].fillers, (QList<quint16>{0, 1, 1, 0}));

    s.variant = u"0"_s; // the box wraps at the page width; the rules only count
    r = layoutContent({u"一二三四五。"_s}, s);
    EXPECT_TRUE(r.boxWraps);
    EXPECT_EQ(r.contentLines, 2);
    EXPECT_EQ(texts(r), (QStringList{u"一二三四五。"_s}));
    EXPECT_FALSE(r.content[0].filled());

    s.variant = u"7"_s;
    r = layoutContent({u"一二三四五。"_s}, s);
    EXPECT_TRUE(r.content.isEmpty());
    EXPECT_EQ(r.contentLines, 0);
}

TEST(LineBreak, HostileBodiesGiveValidLayouts)
{
    const Settings s = settingsFor(28, u"悬挂缩进"_s);
    QString huge;
    for (int i = 0; i < 10000; ++i)
        huge += QChar(0x4E00 + (i * 7) % 2000);
    const QStringList bodies[] = {
        {u"答：\t一二\x01三\x1f四"_s},    {huge},
        {QString(3000, QChar(0x3002))},   {QString(5000, u'x')},
        {u"答："_s + QString(500, u'9')}, {u"答：😀😀😀"_s.repeated(40)},
    };
    for (const QStringList &body : bodies) {
        const Result r = layoutContent(body, s);
        ASSERT_FALSE(r.content.isEmpty());
        QString joined;
        for (const auto &l : r.content) {
            EXPECT_LE(cells(l.text), r.lineWidth);
            for (QChar c : l.text)
                EXPECT_GE(c.unicode(), 0x20);
            joined += l.hanging ? l.text.mid(4) : l.text;
        }
        EXPECT_EQ(joined, cleanParagraph(body[0]));
    }
}

TEST(LineBreak, ParagraphsSplitOnEveryLineEnd)
{
    EXPECT_EQ(splitParagraphs(u"问：a\r\n答：b\n\r\nc\r"_s), (QStringList{u"问：a"_s, u"答：b"_s, u""_s, u"c"_s}));
    EXPECT_TRUE(splitParagraphs({}).isEmpty());
}

TEST(LineBreak, ErrorLogLine)
{
    QTemporaryDir dir;
    Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 6)));
    ASSERT_TRUE(appendBreakLog(dir.path(), 3, u"剩余文字"_s, u"boom"_s));
    ASSERT_TRUE(appendBreakLog(dir.path(), 4, u"x"_s, u"again"_s));
    Clock::reset();
    QFile f(QDir(dir.path()).filePath(u"2026-03-04.txt"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(Gbk::decode(f.readAll()),
              u"2026-03-04 09:05:06[07]3-剩余文字 boom\r\n2026-03-04 09:05:06[07]4-x again\r\n"_s);
}

// Every break is also a break opportunity of ICU's strict Chinese line
// breaking, except before the marks the program keeps off a line start and
// inside runs the program keeps whole (the rules are stricter there).
TEST(LineBreak, BreaksAreIcuStrictOpportunities)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createLineInstance(icu::Locale("zh@lb=strict"), status));
    ASSERT_TRUE(U_SUCCESS(status));
    const QStringList corpus = {
        u"2019年10月11日上午9时，我们在某某市纪委谈话室与张三同志进行了谈话，谈话内容如下。"_s,
        u"《中国共产党纪律处分条例》第二十七条规定：党组织在纪律审查中发现党员有贪污贿赂、滥用职权、玩忽职守等行为的，应当给予处分。"_s,
        u"我于2015年3月至2018年12月担任某某局局长（正处级），分管财务、人事和基建工作，共收受礼金人民币50000元。"_s,
        u"他说：“这件事情我知道了，你回去吧！”然后我就离开了他的办公室，大约是下午3点左右。"_s,
        u"相关款项通过工商银行账号6222021234567890转入，备注为“咨询费”，共计三笔；每笔约1.5万元。"_s,
        u"以上情况属实吗？属实。还有什么需要补充的吗？没有了。你对今天的谈话有什么意见？没有意见。"_s,
    };
    const QString exempt = u"～·／—"_s;
    for (int chars : {9, 10, 13, 17, 28}) {
        for (const QString &p : corpus) {
            const Result r = layoutContent({p}, settingsFor(chars));
            const icu::UnicodeString u(reinterpret_cast<const UChar *>(p.utf16()), int32_t(p.size()));
            it->setText(u);
            int pos = 0;
            for (int i = 0; i + 1 < r.content.size(); ++i) {
                pos += int(r.content[i].text.size());
                if (exempt.contains(p[pos]))
                    continue;
                EXPECT_TRUE(it->isBoundary(pos))
                    << "width " << chars << ": " << p.left(pos).toStdString() << " | " << p.mid(pos).toStdString();
            }
        }
    }
}
