#include "printing/fonttables.h"
#include "printing/imageexport.h"
#include "printing/pagepainter.h"
#include "printing/pdffile.h"
#include "printing/pdftext.h"
#include "printing/transcriptprint.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <malloc.h>

using namespace Qt::StringLiterals;
using namespace Printing;

namespace {

// One page with every kind of element: titles in the four Chinese fonts
// (bold with and without a bold face), justified body lines, solid and dashed
// lines, ruled background.
PageModel samplePage()
{
    PageModel m;
    m.marginsMm = QMarginsF(28, 30, 22, 25);
    m.pageWidth = 604;
    m.title = u"谈话笔录"_s;
    for (int y = 300; y <= 900; y += 39)
        m.ruledPositions << y;
    m.ruledPositions.prepend(0);
    Page p;
    p.texts
        << TextItem{u"dwmc"_s, QRectF(0, 0, 604, 40), u"某某市纪律检查委员会"_s, {u"黑体"_s, 22, true}, Align::Center}
        << TextItem{u"blmc"_s, QRectF(0, 45, 604, 40), u"谈话笔录"_s, {u"仿宋"_s, 22, true}, Align::Center}
        << TextItem{u"thcs"_s, QRectF(400, 90, 204, 30), u"第3次"_s, {u"宋体"_s, 14, false}, Align::Right}
        << TextItem{u"time"_s,
                    QRectF(0, 130, 604, 30),
                    u"时间：2026年12月14日9时30分至11时5分"_s,
                    {u"楷体"_s, 16, false},
                    Align::Left};
    p.lines << LineItem{u"u1"_s, QPointF(80, 160), QPointF(600, 160), 1, false}
            << LineItem{u"u2"_s, QPointF(80, 200), QPointF(600, 200), 1, true};
    const QStringList text = {u"问：请你谈一下你的个人基本情况，包括《中国共产党纪律处分条例》。"_s,
                              u"答：我叫张三，1975年3月出生，汉族，大学学历，1996年7月参加"_s,
                              u"    工作，2001年6月加入中国共产党，ABC abc 123。"_s};
    for (int i = 0; i < 12; ++i) {
        BodyLine b;
        b.row = QRectF(0, 300 + 39 * i, 604, 39);
        // Cutting at 28 characters ends the first text at 处分 and the third at ABC ab. Phrases
        // searched for in the PDF have to stop before these cuts.
        b.text = text[i % 3].left(28);
        b.font = {u"仿宋"_s, 16, false};
        b.justify = i % 3 != 2;
        // There is one weight for each character. The loop sets every third one from index 1 and
        // stops before the last, so both ends stay 0: with 28 characters, indexes 1, 4 and so on
        // up to 25 are set.
        b.weights = QList<quint16>(b.text.size(), 0);
        for (qsizetype k = 1; k + 1 < b.text.size(); k += 3)
            b.weights[k] = 1;
        p.body << b;
    }
    m.pages << p;
    return m;
}

QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// Only standard output is returned. Tools that write a file give an empty string here, and their
// success shows when the file is loaded. A crashed program is reported as exit code -1.
QString runTool(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess proc;
    proc.start(program, args);
    proc.waitForFinished(60000);
    if (exitCode)
        *exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
    return QString::fromUtf8(proc.readAllStandardOutput());
}

// Share of the dark pixels of a that have a dark pixel of b within radius.
double coveredShare(const QImage &a, const QImage &b, int radius)
{
    qint64 dark = 0, covered = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (qGray(a.pixel(x, y)) >= 128)
                continue;
            ++dark;
            bool found = false;
            for (int dy = -radius; dy <= radius && !found; ++dy)
                for (int dx = -radius; dx <= radius && !found; ++dx) {
                    const int bx = x + dx, by = y + dy;
                    // Neighbours outside b count as not dark, which also allows for images that
                    // differ in size by a pixel.
                    found = bx >= 0 && by >= 0 && bx < b.width() && by < b.height() && qGray(b.pixel(bx, by)) < 128;
                }
            covered += found;
        }
    }
    return dark == 0 ? 0 : double(covered) / double(dark);
}

} // namespace

TEST(PdfExportTest, NumbersAreWrittenAsPdfExpects)
{
    const QList<QPair<double, QByteArray>> cases = {
        {0, "0"},       {-0.0004, "0"}, {1.5, "1.5"},         {12.3456, "12.346"},
        {-2.5, "-2.5"}, {604, "604"},   {0.75, "0.75"},       {-0.25, "-0.25"},
        {1e13, "0"},    {qQNaN(), "0"}, {841.8898, "841.89"}, {595.2756, "595.276"},
    };
    for (const auto &[value, text] : cases) {
        QByteArray out;
        Pdf::appendNumber(out, value);
        EXPECT_EQ(out, text) << value;
    }
}

// Every digit count of the whole part and of the decimals, ties rounded away
// from zero, and what rounds up into the next whole number; a sweep through
// the page's range agrees with rounding by the library.
TEST(PdfExportTest, NumbersRoundAndTrimAsWritten)
{
    const QList<QPair<double, QByteArray>> cases = {
        {0.0005, "0.001"},       {-0.0005, "-0.001"},       {0.0015, "0.002"},
        {9.9996, "10"},          {-99.9995, "-100"},        {10.05, "10.05"},
        {0.105, "0.105"},        {0.1 + 0.2, "0.3"},        {-11.995, "-11.995"},
        {99.5, "99.5"},          {100.001, "100.001"},      {123456.7891, "123456.789"},
        {1e12, "1000000000000"}, {-1e12, "-1000000000000"}, {-0.0000001, "0"},
        {qInf(), "0"},
    };
    for (const auto &[value, text] : cases) {
        Pdf::ContentBuffer out;
        Pdf::appendNumber(out, value);
        EXPECT_EQ(out.view().toByteArray(), text) << value;
    }
    auto reference = [](double v) {
        const qint64 t = std::llround(v * 1000);
        QByteArray s = QByteArray::number(std::abs(t) / 1000);
        if (const qint64 f = std::abs(t) % 1000) {
            s += '.' + QByteArray::number(f).rightJustified(3, '0');
            while (s.endsWith('0'))
                s.chop(1);
        }
        return t < 0 ? '-' + s : s;
    };
    for (double v = -1200; v < 1200; v += 0.0123457) {
        QByteArray out;
        Pdf::appendNumber(out, v);
        ASSERT_EQ(out, reference(v)) << v;
    }
}

// Two characters the face draws with one glyph copy as typed, however often
// and in whichever order each is drawn, in titles and body lines alike: the
// glyph's code copies as the first of them, the other carries its own text.
TEST(PdfExportTest, CharactersSharingAGlyphCopyAsTyped)
{
    const QRawFont face = QRawFont::fromFont(QFont(resolveFontFamily(u"仿宋"_s)));
    const QList<QPair<char32_t, char32_t>> candidates = {
        {U'\u4e00', U'\u2f00'}, {U'\u4eba', U'\u2f08'}, {U'\u65e5', U'\u2f47'},
        {U'\u6708', U'\u2f49'}, {U'\u5341', U'\u2f17'}, {U'\u8c48', U'\uf900'},
    };
    QString shared;
    for (const auto &[a, b] : candidates) {
        const QList<quint32> glyphs = face.glyphIndexesForString(QString::fromUcs4(&a, 1) + QString::fromUcs4(&b, 1));
        if (glyphs.size() == 2 && glyphs[0] != 0 && glyphs[0] == glyphs[1]) {
            shared = QString::fromUcs4(&a, 1) + QString::fromUcs4(&b, 1);
            break;
        }
    }
    if (shared.isEmpty())
        GTEST_SKIP() << "the face draws no candidate pair with one glyph";
    const QString first = shared.left(1), second = shared.mid(1);
    PageModel m = samplePage();
    const QString title = u"甲"_s + second + first + second + u"乙"_s;
    const QString line = first + second + second + u"丙"_s + first + second;
    m.pages[0].texts << TextItem{u"pair"_s, QRectF(0, 250, 604, 30), title, {u"仿宋"_s, 16, false}, Align::Left};
    m.pages[0].body[4].text = line;
    m.pages[0].body[4].weights = QList<quint16>(line.size(), 0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"pair.pdf"_s);
    QString error;
    ASSERT_TRUE(writePdf(m, pdf, &error)) << error.toStdString();
    QList<PdfText::PdfPage> pages;
    ASSERT_TRUE(PdfText::readPages(pdf, &pages, &error)) << error.toStdString();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].text.contains(title)) << pages[0].text.toStdString();
    EXPECT_TRUE(pages[0].text.contains(line)) << pages[0].text.toStdString();
}

// The PDF drawn by two PDF readers (poppler, Ghostscript) looks like the page
// painted on screen: the same glyphs at the same places (a wrong glyph code,
// a glyph a reader cannot find or a misplaced line shows here).
TEST(PdfExportTest, PdfLooksLikeThePaintedPage)
{
    const QString pdftoppm = tool(u"pdftoppm"_s), gs = tool(u"gs"_s);
    if (pdftoppm.isEmpty() || gs.isEmpty())
        GTEST_SKIP() << "poppler-utils or ghostscript is not installed";
    QTemporaryDir dir;
    const PageModel model = samplePage();
    const QString pdf = dir.filePath(u"page.pdf"_s);
    QString error;
    ASSERT_TRUE(writePdf(model, pdf, &error)) << error.toStdString();
    runTool(pdftoppm, {u"-r"_s, u"96"_s, u"-gray"_s, u"-singlefile"_s, pdf, dir.filePath(u"poppler"_s)});
    runTool(gs, {u"-q"_s, u"-dNOPAUSE"_s, u"-dBATCH"_s, u"-dSAFER"_s, u"-sDEVICE=pgmraw"_s, u"-r96"_s,
                 u"-dTextAlphaBits=4"_s, u"-dGraphicsAlphaBits=4"_s, u"-o"_s, dir.filePath(u"gs.pgm"_s), pdf});
    // All three images use 96 dpi so that they can be compared pixel by pixel; the page size may
    // still be rounded differently by one pixel.
    const QImage painted = renderPage(model, 0, 96);
    for (const QString &reader : {u"poppler"_s, u"gs"_s}) {
        const QImage read(dir.filePath(reader + u".pgm"_s));
        ASSERT_FALSE(read.isNull()) << reader.toStdString();
        ASSERT_LE(std::abs(read.width() - painted.width()), 1);
        ASSERT_LE(std::abs(read.height() - painted.height()), 1);
        // The first direction catches ink missing from the PDF, the second catches ink that the
        // painted page does not have.
        EXPECT_GT(coveredShare(painted, read, 2), 0.95) << reader.toStdString();
        EXPECT_GT(coveredShare(read, painted, 2), 0.95) << reader.toStdString();
    }
}

TEST(PdfExportTest, PdfIsValidWithEveryFontEmbeddedAsASubset)
{
    const QString qpdf = tool(u"qpdf"_s), pdffonts = tool(u"pdffonts"_s), pdftotext = tool(u"pdftotext"_s);
    if (qpdf.isEmpty() || pdffonts.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    QTemporaryDir dir;
    PageModel model = samplePage();
    model.ruling = Ruling::Dashed;
    model.pages << model.pages.first();
    model.pages[1].number = 2;
    // A ruled picture on the second model; the same file on both pages is stored once.
    PageModel pictured = model;
    // The picture has black lines at the height of the body rows, from 300 in steps of 39. Both
    // the image and its file path are set in the model, and the two pages share them.
    QImage ruled(604, 900, QImage::Format_RGB32);
    ruled.fill(Qt::white);
    for (int y = 300; y < 900; y += 39)
        for (int x = 0; x < 604; ++x)
            ruled.setPixel(x, y, qRgb(0, 0, 0));
    pictured.backgroundImage = dir.filePath(u"sx.jpg"_s);
    pictured.background = ruled;
    ASSERT_TRUE(ruled.save(pictured.backgroundImage));

    // Both rounds write the same file and the pictured model comes last, so the image count after
    // the loop is taken from the PDF with the picture.
    for (const PageModel &m : {model, pictured}) {
        const QString pdf = dir.filePath(u"out.pdf"_s);
        ASSERT_TRUE(writePdf(m, pdf));
        int rc = -1;
        runTool(qpdf, {u"--check"_s, pdf}, &rc);
        // qpdf returns a code other than 0 for warnings as well as for errors, so the file has to
        // pass without either.
        EXPECT_EQ(rc, 0);
        // The first two lines of the output are the table heading. In the rows, the three times
        // yes after the encoding mean embedded, subset and with a Unicode map; the last is what
        // makes the text searchable.
        const QStringList fonts = runTool(pdffonts, {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        EXPECT_GE(fonts.size(), 3); // 黑体 bold, 仿宋, 宋体, 楷体 typefaces
        for (const QString &line : fonts)
            EXPECT_TRUE(line.contains(QRegularExpression(u"Identity-H\\s+yes\\s+yes\\s+yes"_s))) << line.toStdString();
        const QString text = runTool(pdftotext, {pdf, u"-"_s}).remove(u' ');
        EXPECT_EQ(text.count(u"某某市纪律检查委员会"_s), 2);
        EXPECT_TRUE(text.contains(u"问：请你谈一下你的个人基本情况，包括《中国共产党纪律处"_s));
        EXPECT_TRUE(text.contains(u"2001年6月加入中国共产党，ABC"_s));
    }
    QFile f(dir.filePath(u"out.pdf"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("/Subtype /Image"), 1);
}

TEST(PdfExportTest, AnUnwritablePlaceFailsAndLeavesNoFile)
{
    QTemporaryDir dir;
    // The folder "missing" does not exist, so the file cannot be created. The last check looks at
    // the parent folder, where a partly written or temporary file might otherwise remain.
    const QString target = dir.filePath(u"missing/out.pdf"_s);
    QString error;
    EXPECT_FALSE(writePdf(samplePage(), target, &error));
    EXPECT_TRUE(error.startsWith(u"无法写入文件："_s)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A cut font program gives no glyph table, never a read past its end.
TEST(PdfExportTest, CffGlyphTableReadsWholeAndDamagedPrograms)
{
    QRawFont raw = QRawFont::fromFont(QFont(resolveFontFamily(u"宋体"_s)));
    const QByteArray cff = raw.fontTable("CFF ");
    if (cff.isEmpty())
        GTEST_SKIP() << "the 宋体 stand-in has no CFF outlines here";
    const QList<quint16> cids = FontTables::cffGlyphCids(cff);
    ASSERT_GT(cids.size(), 1000);
    EXPECT_EQ(cids[0], 0);
    for (qsizetype cut : {0, 1, 3, 4, 10, 50, 100, 1000, 5000})
        EXPECT_TRUE(FontTables::cffGlyphCids(QByteArrayView(cff).first(std::min(cut, cff.size()))).isEmpty());
}

namespace {

// bottom() and right() of a QRect are the last pixels inside it, hence the <= in both loops. The
// rectangle has to lie within the image.
int inkIn(const QImage &image, const QRect &rect)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

// stem is a path without a suffix, since pdftoppm adds .pgm itself. If nothing was written the
// returned image is null, which callers have to check.
QImage rasterise(const QString &pdf, const QString &stem)
{
    runTool(tool(u"pdftoppm"_s), {u"-r"_s, u"96"_s, u"-gray"_s, u"-singlefile"_s, pdf, stem});
    return QImage(stem + u".pgm"_s);
}

} // namespace

// A printer gets the pages through Qt's PDF engine, which embeds a face as it
// is: the bold title (仿宋 has no bold face) must still print bold, as heavy
// as in the exported PDF and on screen.
TEST(PdfExportTest, PrintedBoldTitleIsAsHeavyAsExported)
{
    if (tool(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QTemporaryDir dir;

    const PageModel model = samplePage();
    ASSERT_TRUE(writePdf(model, dir.filePath(u"exported.pdf"_s)));
    {
        QPdfWriter printer(dir.filePath(u"printed.pdf"_s));
        printer.setResolution(1200);
        // The device gets no margins, because the page's own margins are part of what paintPage
        // draws.
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&printer);
        painter.scale(scaleFor(&printer), scaleFor(&printer));
        paintPage(painter, model, 0);
    }
    const QImage exported = rasterise(dir.filePath(u"exported.pdf"_s), dir.filePath(u"exported"_s));
    const QImage printed = rasterise(dir.filePath(u"printed.pdf"_s), dir.filePath(u"printed"_s));
    ASSERT_FALSE(exported.isNull() || printed.isNull());
    // Model rectangles start at the text area, so the left and top margins are added: 28 mm is
    // 105.8 pixels and 30 mm is 113.4.
    const QPointF corner(28 * 96 / 25.4, 30 * 96 / 25.4);
    const QRect title = QRectF(model.pages[0].text(u"blmc"_s)->rect).translated(corner).toAlignedRect();
    const QRect unit = QRectF(model.pages[0].text(u"dwmc"_s)->rect).translated(corner).toAlignedRect();
    for (const QRect &r : {title, unit}) {
        const double ratio = double(inkIn(printed, r)) / std::max(1, inkIn(exported, r));
        // The limits are nearly reciprocal, 1 / 0.85 = 1.18, so the same deviation is allowed
        // whichever of the two is heavier. A title printed without its bold would have clearly
        // less ink than the exported one.
        EXPECT_GT(ratio, 0.85) << r.y();
        EXPECT_LT(ratio, 1.18) << r.y();
    }
}

// A rare character of a name (one outside the 仿宋 stand-in, one beyond the
// basic plane) is taken from the next typeface and stays searchable text.
TEST(PdfExportTest, RareCharactersComeFromTheNextTypeface)
{
    const QString pdftotext = tool(u"pdftotext"_s), pdffonts = tool(u"pdffonts"_s);
    if (pdftotext.isEmpty() || pdffonts.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    if (fontCandidates(u"仿宋"_s).size() < 2)
        GTEST_SKIP() << "only one Chinese typeface is installed";
    PageModel model;
    Page page;
    BodyLine line;
    line.row = QRectF(0, 100, 604, 39);
    // The second rare character lies beyond the basic plane and takes two QChars, so splitting the
    // text by QChar would break it.
    line.text = u"答：我叫㐀𠮷，住在某某市。"_s;
    line.font = {u"仿宋"_s, 16, false};
    page.body << line;
    model.pages << page;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"rare.pdf"_s);
    ASSERT_TRUE(writePdf(model, pdf));
    EXPECT_TRUE(runTool(pdftotext, {pdf, u"-"_s}).remove(u' ').contains(u"答：我叫㐀𠮷，住在某某市。"_s));
    // Apart from the two heading lines exactly two fonts are expected: 仿宋 and one further typeface
    // that supplies both rare characters.
    EXPECT_EQ(runTool(pdffonts, {pdf}).split(u'\n', Qt::SkipEmptyParts).size() - 2, 2);
}

// The ruled lines of a record of several pages are one form object that
// every page shows (the first page clipped below its title band), and every
// page looks exactly as when it draws its own lines.
// The file without what changes from one writing to the next: dates and identifier.
QByteArray withoutDates(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    static const QRegularExpression dates(
        u"\\(D:[^)]*\\)|\\d{4}-\\d\\d-\\d\\dT[0-9:+-]+|/ID \\[<[0-9A-F]+> <[0-9A-F]+>\\]"_s);
    return QString::fromLatin1(bytes).replace(dates, u"*"_s).toLatin1();
}

// Pages are put together, compressed and written while later ones are laid
// out; the file must not depend on which of that work ends first.
TEST(PdfExportTest, ManyPagesComeOutInOrderAndTheSameEveryTime)
{
    PageModel model = samplePage();
    const Page first = model.pages.first();
    model.pages.clear();
    for (int i = 1; i <= 40; ++i) {
        Page p = first;
        p.number = i;
        p.texts[0].text = u"标记第%1页"_s.arg(i);
        p.body[1].text += u"堃"_s; // from the next typeface
        if (i % 3 == 0 || i > 20)
            p.texts.removeAt(1); // no thickened title: a page that needs no stroke
        model.pages << p;
    }
    QTemporaryDir dir;
    QList<QByteArray> files;
    for (int run = 0; run < 3; ++run) {
        const QString pdf = dir.filePath(u"run%1.pdf"_s.arg(run));
        ASSERT_TRUE(writePdf(model, pdf));
        files << withoutDates(pdf);
        ASSERT_FALSE(files.last().isEmpty());
        EXPECT_EQ(files.last(), files.first()) << "run " << run;
    }
    const QString pdftotext = tool(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    for (int page = 1; page <= 40; page += 13) {
        const QString n = QString::number(page);
        const QString text = runTool(pdftotext, {u"-f"_s, n, u"-l"_s, n, dir.filePath(u"run0.pdf"_s), u"-"_s});
        EXPECT_TRUE(text.contains(u"标记第%1页"_s.arg(page))) << page;
        EXPECT_TRUE(text.contains(u"堃"_s)) << page;
    }
}

// The pages laid out, compressed and written go with the file: printing the
// same transcript again and again must not take more memory each time.
TEST(PdfExportTest, WritingAgainTakesNoMoreMemory)
{
    PageModel model = samplePage();
    const Page first = model.pages.first();
    for (int i = 2; i <= 30; ++i) {
        Page p = first;
        p.number = i;
        if (i % 2 == 0)
            p.texts.removeAt(1); // plain pages, given to the pool a few to a job
        model.pages << p;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"again.pdf"_s);
    auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return qint64(m.uordblks + m.hblkhd);
    };
    ASSERT_TRUE(writePdf(model, pdf)); // fonts and caches made once
    const qint64 before = inUse();
    for (int run = 0; run < 5; ++run)
        ASSERT_TRUE(writePdf(model, pdf));
    EXPECT_LT(inUse() - before, 512 * 1024) << "bytes kept after five more files";
}

// The ruled lines of a record of several pages are one form object that
// every page shows (the first page clipped below its title band), and every
// page looks exactly as when it draws its own lines.
TEST(PdfExportTest, RuledLinesAreOneFormThatEveryPageShows)
{
    const QString qpdf = tool(u"qpdf"_s), pdftoppm = tool(u"pdftoppm"_s);
    if (qpdf.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    Transcript v;
    v.category = u"谈话笔录"_s;
    v.count = u"1"_s;
    v.subject.name = u"张三"_s;
    for (int i = 0; i < 24; ++i)
        v.paragraphs << u"问：请你谈一下你的个人基本情况。"_s
                     << u"答：我叫张三，1975年3月出生，汉族，大学学历，1996年7月参加工作，现任某某局局长。"_s;
    const TranscriptPages record = composeTranscript(shippedDataDir(), v);
    ASSERT_TRUE(record.ok) << record.error.toStdString();
    PageModel model = record.result.model;
    const qsizetype pages = model.pages.size();
    // These conditions make the comparison meaningful: several pages to share the form, a title
    // band that needs clipping, and no background picture.
    ASSERT_GE(pages, 3);
    ASSERT_GT(model.pages.first().ruledFrom, 1); // the title band has no ruled lines
    ASSERT_TRUE(model.backgroundImage.isEmpty());

    QTemporaryDir dir;
    for (const Ruling ruling : {Ruling::Solid, Ruling::Dashed}) {
        model.ruling = ruling;
        const QString shared = dir.filePath(u"shared.pdf"_s), own = dir.filePath(u"own.pdf"_s);
        ASSERT_TRUE(writePdf(model, shared));
        // The false option turns the shared form off, so this file serves as the reference in
        // which the pages draw their own lines.
        ASSERT_TRUE(writePdf(model, own, nullptr, PdfWriteOptions{false}));

        // Streams uncompressed, each page's content marked by qpdf.
        runTool(qpdf, {u"--qdf"_s, u"--object-streams=disable"_s, shared, dir.filePath(u"shared.qdf"_s)});
        QFile qdf(dir.filePath(u"shared.qdf"_s));
        ASSERT_TRUE(qdf.open(QIODevice::ReadOnly));
        const QByteArray text = qdf.readAll();
        EXPECT_EQ(text.count("/Subtype /Form"), 1);
        EXPECT_EQ(text.count("%% Contents for page"), pages);
        qsizetype at = 0;
        for (qsizetype page = 1; page <= pages; ++page) {
            // The line break after the number keeps page 1 from matching page 10. The search goes
            // on from the previous hit, so the pages have to appear in order.
            at = text.indexOf(QByteArray("%% Contents for page " + QByteArray::number(page) + '\n'), at);
            ASSERT_GE(at, 0) << page;
            const qsizetype end = text.indexOf("endstream", at);
            // The count is limited to the stretch up to the end of this page's stream, so uses on
            // other pages are not included.
            EXPECT_EQ(text.mid(at, end - at).count("/Rl1 Do"), 1) << page;
        }
        EXPECT_LT(QFileInfo(shared).size(), QFileInfo(own).size());

        for (qsizetype page = 1; page <= pages; ++page) {
            const QString n = QString::number(page);
            for (const QString &pdf : {shared, own})
                runTool(pdftoppm, {u"-r"_s, u"96"_s, u"-gray"_s, u"-f"_s, n, u"-l"_s, n, u"-singlefile"_s, pdf,
                                   pdf.chopped(4) + n});
            const QImage a(shared.chopped(4) + n + u".pgm"_s), b(own.chopped(4) + n + u".pgm"_s);
            ASSERT_FALSE(a.isNull() || b.isNull()) << page;
            // Both files go through the same renderer at the same resolution, so the images have
            // to be identical and no tolerance is needed.
            EXPECT_TRUE(a == b) << "page " << page << (ruling == Ruling::Dashed ? " dashed" : " solid");
        }
    }
}
