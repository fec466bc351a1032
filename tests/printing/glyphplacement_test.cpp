// Where the glyphs of the printed pages land, read back from the PDF files as
// a PDF reader sees them (mupdf's text extraction): inside the type area, never
// overlapping, indents exact, the same typefaces in the export, on the printer
// and in the pictures.

#include "core/utilities.h"
#include "printing/facechain.h"
#include "printing/imageexport.h"
#include "printing/pagepainter.h"
#include "printing/transcriptprint.h"
#include "testhome.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Printing;

namespace {

constexpr double kPtPerUnit = 0.75;
constexpr double kPtPerMm = 72 / 25.4;

struct PdfChar
{
    char32_t c = 0;
    QString font; // without the subset tag
    int page = 0;
    double x0 = 0, x1 = 0, baseline = 0;
};

QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// Every character mupdf finds on the pages, with its glyph's box.
QList<PdfChar> readChars(const QString &pdf)
{
    QList<PdfChar> out;
    // Qt's PDF engine maps some glyphs to control characters, which XML has not.
    QString text = QString::fromUtf8(run(tool(u"mutool"_s), {u"draw"_s, u"-F"_s, u"stext"_s, u"-o"_s, u"-"_s, pdf}));
    text.replace(QRegularExpression(u"&#x(1?[0-9a-fA-F]);"_s), u"&#xFFFD;"_s);
    QXmlStreamReader xml(text);
    QString font;
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"page") {
            ++page;
        } else if (xml.name() == u"font") {
            font = a.value(u"name"_s).toString().section(u'+', -1);
        } else if (xml.name() == u"char") {
            const QList<QStringView> q = a.value(u"quad"_s).split(u' ');
            const QList<uint> ucs = a.value(u"c"_s).toString().toUcs4();
            if (q.size() == 8 && !ucs.isEmpty())
                out.append(PdfChar{char32_t(ucs.first()), font, page, q[0].toDouble(), q[2].toDouble(),
                                   a.value(u"y"_s).toDouble()});
        }
    }
    return out;
}

Transcript transcriptWith(const QStringList &paragraphs)
{
    Transcript v;
    v.category = u"谈话笔录"_s;
    v.count = u"1"_s;
    v.subject.name = u"张堃"_s;
    v.paragraphs = paragraphs;
    return v;
}

// The left edge of a glyph's cells: a single-byte glyph is centred in its
// half cell (or fills it), a wide glyph starts at its cell.
double cellLeft(const PdfChar &c, double em)
{
    return c.c < 0x80 ? (c.x0 + c.x1) / 2 - em / 4 : c.x0;
}

const QStringList &bodies()
{
    static const QStringList b = {
        u"问：请说明你购买的无线网卡的型号、购买时间和付款方式，以及你和对方联系时使用的电子邮箱地址。"_s,
        u"答：型号为TL-WN725N、TL-WN821N、TL-WN823N、TL-WN8200ND。"_s,
        u"答：说明2019年3月12日我在1234567890号店买了USB设备，花了0.5元和99999999元。"_s,
        u"答：网址是https://www.example.com/path/index.html?id=1&x=2，邮箱ZHANGSAN.EXAMPLE@EXAMPLE.COM.CN。"_s,
        u"答："_s + QString(70, u'W'),
        u"答：He said hello to me and then we went home together after the meeting had ended at noon."_s,
        u"答：我叫张堃，弟弟叫李喆，还有镕、珺、昇、赟、彧、玥几个同事，都在某某局工作过很多年，后来调走了。"_s,
        u"答：这个字𰀀没有字体，那个也没有𪛖。"_s,
        u"其他情况说明：无。"_s,
    };
    return b;
}

class GlyphPlacementTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        if (tool(u"mutool"_s).isEmpty())
            GTEST_SKIP() << "mutool (mupdf-tools) is not installed";
    }

    PageModel compose(const QString &indent)
    {
        EXPECT_TRUE(writeIni(path(u"sys/dysz.ini"_s), u"笔录内容设置"_s, u"thnr_sj"_s, indent));
        const TranscriptPages pages = composeTranscript(m_home, transcriptWith(bodies()));
        EXPECT_TRUE(pages.ok) << pages.error.toStdString();
        return pages.result.model;
    }
};

} // namespace

// For both indents: every glyph in the type area, no two glyphs of a line
// overlapping, every indent exactly its half cells, the text after "问："
// where the continuation lines hang.
TEST_F(GlyphPlacementTest, GlyphsKeepToTheirCellsAndIndentsAreExact)
{
    for (const QString &indent : {u"悬挂缩进"_s, u"首行缩进"_s}) {
        SCOPED_TRACE(indent.toStdString());
        const PageModel model = compose(indent);
        const QString pdf = path(u"out.pdf"_s);
        QString error;
        ASSERT_TRUE(writePdf(model, pdf, &error)) << error.toStdString();
        const QList<PdfChar> chars = readChars(pdf);
        ASSERT_GT(chars.size(), 300);
        const double left = model.marginsMm.left() * kPtPerMm;
        const double right = left + model.pageWidth * kPtPerUnit;
        const double top = model.marginsMm.top() * kPtPerMm;

        for (const PdfChar &c : chars) {
            if (c.c == u' ')
                continue;
            EXPECT_GE(c.x0, left - 0.05) << QString::fromUcs4(&c.c, 1).toStdString();
            EXPECT_LE(c.x1, right + 0.05) << QString::fromUcs4(&c.c, 1).toStdString();
        }
        int indented = 0, prefixed = 0, lines = 0;
        for (const Page &page : model.pages) {
            for (const BodyLine &b : page.body) {
                QList<PdfChar> line;
                for (const PdfChar &c : chars)
                    if (c.page == page.number && c.c != u' ' && c.baseline > top + b.row.top() * kPtPerUnit &&
                        c.baseline < top + b.row.bottom() * kPtPerUnit)
                        line << c;
                if (line.isEmpty())
                    continue;
                ++lines;
                std::sort(line.begin(), line.end(), [](const PdfChar &a, const PdfChar &c) { return a.x0 < c.x0; });
                for (qsizetype i = 1; i < line.size(); ++i)
                    EXPECT_LE(line[i - 1].x1, line[i].x0 + 0.05) << b.text.toStdString() << " at " << i;
                const double em = b.font.points;
                qsizetype blanks = 0;
                while (blanks < b.text.size() && b.text[blanks] == u' ')
                    ++blanks;
                EXPECT_NEAR(cellLeft(line.first(), em), left + blanks * em / 2, 0.1) << b.text.toStdString();
                indented += blanks == 4;
                // With hanging lines the text after "问：" starts where they hang.
                if (indent == u"悬挂缩进" && (b.text.startsWith(u"问：") || b.text.startsWith(u"答："))) {
                    EXPECT_NEAR(cellLeft(line[2], em), left + 2 * em, 0.1) << b.text.toStdString();
                    ++prefixed;
                }
            }
        }
        EXPECT_GT(lines, 15);

        // Copied, a paragraph gives its sentence: no blanks of the indent in it.
        if (!tool(u"pdftotext"_s).isEmpty()) {
            const QStringList copied =
                QString::fromUtf8(run(tool(u"pdftotext"_s), {u"-raw"_s, pdf, u"-"_s})).split(u'\n');
            for (const QString &l : copied)
                EXPECT_FALSE(l.startsWith(u' ')) << l.toStdString();
            const QString joined = copied.join(QString());
            for (const int i : {0, 6})
                EXPECT_TRUE(joined.contains(bodies()[i])) << bodies()[i].toStdString();
        }
        EXPECT_GE(indented, indent == u"首行缩进" ? 9 : 5);
        EXPECT_GE(prefixed, indent == u"首行缩进" ? 0 : 8);
    }
}

namespace {

// The pages as a printer gets them: painted through Qt's PDF engine.
void printToFile(const PageModel &model, const QString &file)
{
    QPdfWriter printer(file);
    printer.setResolution(1200);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&printer);
    for (int i = 0; i < model.pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        painter.save();
        painter.scale(scaleFor(&printer), scaleFor(&printer));
        paintPage(painter, model, i);
        painter.restore();
    }
}

// Share of the dark pixels of a inside r that have a dark pixel of b near them.
double sharedInk(const QImage &a, const QImage &b, const QRect &r)
{
    int dark = 0, covered = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (qGray(a.pixel(x, y)) >= 128)
                continue;
            ++dark;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = b.valid(x + dx, y + dy) && qGray(b.pixel(x + dx, y + dy)) < 128;
            covered += found;
        }
    return dark == 0 ? 1 : double(covered) / dark;
}

} // namespace

// The export, the printer and the pictures draw every character with the same
// typeface at the same place: one fallback order for all of them.
TEST_F(GlyphPlacementTest, PdfPrinterAndPictureUseTheSameFaces)
{
    const PageModel model = compose(u"悬挂缩进"_s);
    const QString exported = path(u"exported.pdf"_s), printed = path(u"printed.pdf"_s);
    ASSERT_TRUE(writePdf(model, exported));
    printToFile(model, printed);
    const QList<PdfChar> a = readChars(exported), b = readChars(printed);
    ASSERT_GT(a.size(), 300);
    int compared = 0;
    QStringList faces;
    for (const PdfChar &c : a) {
        if (c.c == u' ')
            continue;
        const auto match = std::find_if(b.cbegin(), b.cend(), [&](const PdfChar &p) {
            // Qt's engine may copy a glyph as another character of the same glyph.
            return p.page == c.page && std::abs(p.x0 - c.x0) < 0.3 && std::abs(p.baseline - c.baseline) < 0.3;
        });
        ASSERT_NE(match, b.cend()) << QString::fromUcs4(&c.c, 1).toStdString() << " at " << c.x0 << " " << c.baseline;
        EXPECT_EQ(match->font, c.font) << QString::fromUcs4(&c.c, 1).toStdString();
        EXPECT_NEAR(match->x1, c.x1, 0.3) << QString::fromUcs4(&c.c, 1).toStdString();
        if (!faces.contains(c.font))
            faces << c.font;
        ++compared;
    }
    EXPECT_GT(compared, 300);
    EXPECT_GE(faces.size(), 3) << faces.join(u' ').toStdString(); // 仿宋, its stand-ins, the titles' faces

    // The picture looks like the export around every character of the first page.
    const double dpi = 150;
    const QImage picture = renderPage(model, 0, dpi);
    run(tool(u"mutool"_s), {u"draw"_s, u"-r"_s, u"150"_s, u"-o"_s, path(u"page%d.png"_s), exported, u"1"_s});
    const QImage page(path(u"page1.png"_s));
    ASSERT_LE(std::abs(page.width() - picture.width()) + std::abs(page.height() - picture.height()), 2);
    const double scale = dpi / 72;
    double sum = 0;
    int boxes = 0;
    for (const PdfChar &c : a) {
        if (c.page != 1 || c.c == u' ')
            continue;
        const QRect r = QRectF(QPointF(c.x0, c.baseline - 14) * scale, QPointF(c.x1, c.baseline + 3) * scale)
                            .toAlignedRect()
                            .intersected(page.rect() & picture.rect());
        // Small marks differ by a few pixels of smoothing; another face by far more.
        for (const double share : {sharedInk(picture, page, r), sharedInk(page, picture, r)}) {
            EXPECT_GT(share, 0.8) << QString::fromUcs4(&c.c, 1).toStdString() << " at " << c.x0;
            sum += share;
            ++boxes;
        }
    }
    EXPECT_GT(sum / std::max(1, boxes), 0.97);
}

// A character that no typeface has is named with its place before anything
// is printed, and is drawn as a frame, never as a font's missing-glyph box;
// the text copied from the PDF keeps it, and a glyph two characters share
// copies as the character typed.
TEST_F(GlyphPlacementTest, CharactersWithoutATypefaceAreNamedAndNeverDrawnAsMissingGlyphs)
{
    if (tool(u"pdftotext"_s).isEmpty() || tool(u"qpdf"_s).isEmpty())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    PageModel model;
    Page page;
    page.texts << TextItem{u"blmc"_s, QRectF(0, 0, 604, 40), u"谈话笔录"_s, {u"仿宋"_s, 22, true}, Align::Center};
    for (const QString &text : {u"答：我叫张三。"_s, u"答：这个字𰀀没有字体，•和·都有。"_s}) {
        BodyLine line;
        line.row = QRectF(0, 100 + 39 * page.body.size(), 604, 39);
        line.text = text;
        line.font = {u"仿宋"_s, 16, false};
        page.body << line;
    }
    model.pages << page;

    const QList<UnprintableChar> missing = unprintableCharacters(model);
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing[0].c, char32_t(0x30000));
    EXPECT_EQ(missing[0].page, 1);
    EXPECT_EQ(missing[0].line, 2);
    EXPECT_TRUE(unprintableMessage(missing).contains(u"第1页第2行"_s)) << unprintableMessage(missing).toStdString();

    const QString pdf = path(u"missing.pdf"_s);
    ASSERT_TRUE(writePdf(model, pdf));
    const QString text = QString::fromUtf8(run(tool(u"pdftotext"_s), {pdf, u"-"_s})).remove(u' ');
    EXPECT_TRUE(text.contains(u"答：这个字𰀀没有字体，•和·都有。"_s)) << text.toStdString();
    // No glyph code 0 in any string the pages show.
    run(tool(u"qpdf"_s), {u"--stream-data=uncompress"_s, u"--object-streams=disable"_s, pdf, path(u"missing.qdf"_s)});
    QFile qdf(path(u"missing.qdf"_s));
    ASSERT_TRUE(qdf.open(QIODevice::ReadOnly));
    const QString content = QString::fromLatin1(qdf.readAll());
    const QRegularExpression shown(u"\\[([^\\]]*)\\] TJ|<([0-9A-F]+)> Tj"_s), hexString(u"<([0-9A-F]+)>"_s);
    int strings = 0;
    for (auto it = shown.globalMatch(content); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString operand = m.captured(1).isEmpty() ? u'<' + m.captured(2) + u'>' : m.captured(1);
        for (auto hex = hexString.globalMatch(operand); hex.hasNext();) {
            const QString codes = hex.next().captured(1);
            for (qsizetype i = 0; i + 4 <= codes.size(); i += 4)
                EXPECT_NE(QStringView(codes).mid(i, 4), u"0000");
            ++strings;
        }
    }
    EXPECT_GT(strings, 3);
}
