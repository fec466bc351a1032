#include "printing/pagecompose.h"

#include "printing/bodyend.h"
#include "printing/composetools.h"
#include "printing/titleblock.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace PageCompose {

using namespace Printing;

namespace {

// The first page's body: the first ruled row at or below the title band and
// the rows from there to the foot, every one of them holding a line.
struct FirstPageBody
{
    int firstRow = kLinesPerPage;
    int rows = 0;
};

FirstPageBody firstPageBody(double titleBandHeight, const QList<int> &ruled)
{
    FirstPageBody body;
    for (int row = 0; row < ruled.size() - 1; ++row) {
        if (ruled[row] >= titleBandHeight - 0.5) {
            body.firstRow = row;
            break;
        }
    }
    body.rows = std::max(0, kLinesPerPage - body.firstRow);
    return body;
}

// The rows of every page's foot that hold the signature lines: as many as
// there are lines (leaving one row for the text) when the signature is on
// every page, none otherwise.
int signatureRowsPerPage(const PrintStyleValues &style, const QStringList &signatureLines)
{
    if (style.signatures != SignaturePlace::EveryPageFoot)
        return 0;
    return std::min<int>(int(signatureLines.size()), kLinesPerPage - 1);
}

LinesPerPage linesPerPage(int firstPageRows, int signatureRows)
{
    return {std::max(0, firstPageRows - signatureRows), std::max(1, kLinesPerPage - signatureRows)};
}

LineBreak::Line lineOfKind(const QString &text, LineBreak::LineKind kind)
{
    return LineBreak::Line{text, {}, false, false, kind};
}

// The blank form's body: as many blank lines as its pages hold. (With a title
// band of one particulars row this is (pages - 1) x 22 + 22 - rows - S x pages
// for S signature rows; counting the rows the band really takes keeps a form of
// N pages on N pages.)
LineBreak::Result blankFormLines(int pages, const LinesPerPage &capacity, const LineBreak::Metrics &metrics,
                                 const QStringList &signatureLines, int signatureRows)
{
    LineBreak::Result lines;
    lines.metrics = metrics;
    const int count = capacity.firstPage + (std::max(1, pages) - 1) * capacity.laterPage;
    for (int i = 0; i < count; ++i)
        lines.content.append(lineOfKind(QStringLiteral(" "), LineBreak::LineKind::Blank));
    if (signatureRows > 0)
        for (const QString &signature : signatureLines)
            lines.foot.append(lineOfKind(signature, LineBreak::LineKind::Signature));
    lines.contentLines = std::max(0, count);
    return lines;
}

// The body broken into lines (blank lines for the blank form), firstPageRows
// of them on the first page.
LineBreak::Result bodyLines(const Input &input, const PrintStyleValues &style, int firstPageRows,
                            const LinesPerPage &capacity, int signatureRows)
{
    LineBreak::Settings settings = LineBreak::settingsFromStyle(style, firstPageRows);
    settings.signatureLines = input.signatureLines;
    settings.logFolder = input.programFolder;
    if (input.blankForm)
        return blankFormLines(input.blankPages, capacity, settings.metrics, input.signatureLines, signatureRows);
    LineBreak::Result lines = LineBreak::layoutContent(input.paragraphs, settings);
    arrangeBodyEnd(lines.content, capacity, style.signatures, signatureRows, style.closingMark);
    return lines;
}

// The picture of the ruled lines in the program folder, when it is there.
void attachRulingPicture(PageModel &model, const QString &programFolder)
{
    if (model.ruling == Ruling::None || programFolder.isEmpty())
        return;
    const QString picture =
        QDir(programFolder)
            .filePath(model.ruling == Ruling::Dashed ? QStringLiteral("sys/xx.jpg") : QStringLiteral("sys/sx.jpg"));
    if (QFileInfo::exists(picture)) {
        model.backgroundImage = picture;
        model.background = QImage(picture);
    }
}

// A model without pages: paper margins (centimetres in the style), width,
// ruled lines and their background.
PageModel emptyModel(const PrintStyleValues &style, const QList<int> &ruled, double pageWidth,
                     const QString &programFolder)
{
    PageModel model;
    model.marginsMm = style.marginsCm * 10;
    model.pageWidth = pageWidth;
    model.ruledPositions = ruled;
    model.title = style.title.text;
    model.ruling = style.ruling;
    attachRulingPicture(model, programFolder);
    return model;
}

QRectF ruledRow(const QList<int> &ruled, int row, double pageWidth)
{
    return QRectF(0, ruled[row], pageWidth, ruled[row + 1] - ruled[row]);
}

// The indent and "问："/"答：" never widen: the text after them starts where
// the continuation lines hang.
QList<quint16> evenWeights(const QString &text)
{
    QList<quint16> weights(text.size(), 0);
    qsizetype from = 0;
    while (from < text.size() && text[from] == u' ')
        ++from;
    const QStringView rest = QStringView(text).mid(from);
    if (rest.startsWith(u"问：") || rest.startsWith(u"问:") || rest.startsWith(u"答：") || rest.startsWith(u"答:"))
        from += 2;
    for (qsizetype i = from; i + 1 < text.size(); ++i) {
        if (!text[i].isHighSurrogate())
            weights[i] = 1;
    }
    return weights;
}

// A line of the body in its ruled row; a filled line or one cut at the width
// is justified across it.
BodyLine bodyLineIn(const QRectF &row, const LineBreak::Line &line, const FontSpec &font)
{
    BodyLine body;
    body.row = row;
    body.text = line.text;
    body.font = font;
    if (line.filled()) {
        body.weights = line.fillers;
        body.justify = true;
    } else if (line.broken) {
        body.weights = evenWeights(line.text);
        body.justify = true;
    }
    return body;
}

void startPage(QList<Page> &pages)
{
    Page next;
    next.number = int(pages.size()) + 1;
    pages.append(next);
}

// Lays the lines into the ruled rows from firstRow of the first page on; a
// page that is full starts the next one at its top row.
void layBodyLines(QList<Page> &pages, const QList<LineBreak::Line> &lines, int firstRow, const LinesPerPage &capacity,
                  const QList<int> &ruled, double pageWidth, const FontSpec &font)
{
    int row = firstRow;
    int linesOnPage = 0;
    if (capacity.laterPage > 0)
        pages.reserve(pages.size() + lines.size() / capacity.laterPage + 1);
    for (const LineBreak::Line &line : lines) {
        const int pageCapacity = pages.size() == 1 ? capacity.firstPage : capacity.laterPage;
        if (linesOnPage >= pageCapacity) {
            startPage(pages);
            row = 0;
            linesOnPage = 0;
            pages.last().body.reserve(capacity.laterPage);
        }
        pages.last().body.append(bodyLineIn(ruledRow(ruled, row, pageWidth), line, font));
        ++row;
        ++linesOnPage;
    }
}

// The foot of every page: its top (the ruled line above the signature rows),
// the signature rows above the foot's furniture, and the left of the rules
// (that of the particulars block as placed).
struct PageFoot
{
    int signatureRows = 0;
    double top = kRuledPageHeight;
    double ruleLeft = 0;
};

// The signature lines in the last ruled rows and the rule under them.
void placeSignatureRows(Page &page, const QList<LineBreak::Line> &signatures, const PageFoot &foot,
                        const QList<int> &ruled, double pageWidth, const FontSpec &font)
{
    for (int i = 0; i < foot.signatureRows && i < signatures.size(); ++i) {
        const int row = kLinesPerPage - foot.signatureRows + i;
        page.body.append(BodyLine{ruledRow(ruled, row, pageWidth), signatures[i].text, {}, false, font});
    }
    if (foot.signatureRows > 0) {
        const double y = foot.top + foot.signatureRows * 40 + 7;
        const double x = foot.ruleLeft;
        page.lines.append({QStringLiteral("footer_line"), {x, y}, {x + pageWidth, y}, 2});
    }
}

// The page header above later pages, and above the first page (with a rule
// under it) when the style asks for it.
void placeHeader(Page &page, const PrintStyleValues &style, const PageFoot &foot, double pageWidth,
                 PlacedPosition &placed)
{
    const StyleElement &header = style.header;
    if (header.text.trimmed().isEmpty())
        return;
    const double height = textHeight(header.font.points);
    const QPointF customAt(header.left, header.top);
    if (page.number > 1) {
        page.texts.append(alignedBox(QStringLiteral("header1"), header.text.trimmed(), header.font, header.align,
                                     customAt, -height - 5, pageWidth, 0, placed));
    } else if (style.headerOnFirstPage) {
        const TextItem box = alignedBox(QStringLiteral("title_header1"), header.text.trimmed(), header.font,
                                        header.align, customAt, -height - 8, pageWidth, 0, placed);
        const double ruleY = box.rect.bottom() + 2;
        const double x = foot.ruleLeft;
        page.texts.append(box);
        page.lines.append({QStringLiteral("title_header1_line"), {x, ruleY}, {x + pageWidth, ruleY}, 3});
    }
}

// The foot signature, 15 units below the foot's top (at footTop under the
// signature rows, where a custom one stands at its left and footTop).
void placeFootSignature(Page &page, const StyleElement &signature, const PageFoot &foot, double footTop,
                        double pageWidth, PlacedPosition &placed)
{
    if (signature.text.trimmed().isEmpty())
        return;
    const double top = foot.signatureRows > 0 ? foot.top + footTop : foot.top + 15;
    page.texts.append(alignedBox(QStringLiteral("footer_qm1"), signature.text.trimmed(), signature.font,
                                 signature.align, {signature.left, footTop}, top, pageWidth, foot.top, placed));
}

// One box of the page numbers: a word (its leading blank included, so that
// the number box and its underline begin after the word) or a number.
struct NumberPiece
{
    QString name, text;
    bool isNumber;
};

// " 第" n "页" and/or " 共" total "页" as the style has them.
QList<NumberPiece> pageNumberPieces(PageNumberParts parts, const QString &pageNumber, const QString &pageTotal)
{
    QList<NumberPiece> pieces;
    if (parts != PageNumberParts::Total)
        pieces << NumberPiece{QStringLiteral("footer_ym_1"), QStringLiteral(" 第"), false}
               << NumberPiece{QStringLiteral("curpage"), pageNumber, true}
               << NumberPiece{QStringLiteral("footer_ym_2_"), QStringLiteral("页"), false};
    if (parts != PageNumberParts::Page)
        pieces << NumberPiece{QStringLiteral("footer_ym_3"), QStringLiteral(" 共"), false}
               << NumberPiece{QStringLiteral("tolpage"), pageTotal, true}
               << NumberPiece{QStringLiteral("footer_ym_4"), QStringLiteral("页"), false};
    return pieces;
}

double pieceWidth(const NumberPiece &piece, double points)
{
    constexpr double kNumberWidth = 32;
    return piece.isNumber ? kNumberWidth : textWidth(piece.text, points) + 2;
}

// Where the page numbers start, the same on every page: flush right, 15 units
// into the foot (or above the printable area at the top right). A custom
// position, and any under signature rows (at topUnderRows), is the style's
// left and top where those are not 0; being a position of the style it is
// rounded to units, as the style window shows and saves it, so that a page
// prints where the saved style will print it again.
QPointF pageNumberSpot(const PrintStyleValues &style, const PageFoot &foot, double pageWidth, double topUnderRows)
{
    double width = 0;
    for (const NumberPiece &piece : pageNumberPieces(style.pageNumberParts, {}, {}))
        width += pieceWidth(piece, style.pageNumbers.font.points);
    const double flushRight = pageWidth - width;
    if (style.pageNumberPlace != PageNumberPlace::Custom && foot.signatureRows == 0)
        return {flushRight, style.pageNumberPlace == PageNumberPlace::TopRight ? -915.0 : 15.0};
    const double left = style.pageNumbers.left != 0 ? style.pageNumbers.left : flushRight;
    double top = style.pageNumbers.top != 0 ? style.pageNumbers.top : 15.0;
    if (foot.signatureRows > 0)
        top = topUnderRows;
    return {double(rounded(left)), double(rounded(top))};
}

// The page numbers of one page from spot (in the foot), the numbers underlined.
void placePageNumbers(Page &page, const PrintStyleValues &style, int pageCount, bool blankForm, const PageFoot &foot,
                      QPointF spot)
{
    if (style.pageNumberParts == PageNumberParts::None)
        return;
    const FontSpec font = style.pageNumbers.font;
    const double height = textHeight(font.points);
    const QString pageNumber = blankForm ? QString() : QString::number(page.number);
    const QString pageTotal = blankForm ? QString() : QString::number(pageCount);
    double x = spot.x();
    const double y = foot.top + spot.y();
    int underlines = 0;
    for (const NumberPiece &piece : pageNumberPieces(style.pageNumberParts, pageNumber, pageTotal)) {
        const double width = pieceWidth(piece, font.points);
        page.texts.append({piece.name, QRectF(x, y, width, height), piece.text, font,
                           piece.isNumber ? Align::Center : Align::Left, true});
        if (piece.isNumber) {
            page.lines.append({underlines++ == 0 ? QStringLiteral("footer_ym_l") : QStringLiteral("footer_ym_2"),
                               {x, y + height},
                               {x + width, y + height},
                               1});
        }
        x += width;
    }
}

// Header, signature rows, foot signature and page numbers of every page. Under
// signature rows the foot signature and the page numbers stand below them.
void placePageFurniture(QList<Page> &pages, const PrintStyleValues &style, const QList<LineBreak::Line> &signatures,
                        const PageFoot &foot, bool blankForm, const QList<int> &ruled, double pageWidth,
                        Placement &placed)
{
    double footSignatureTop = style.footSignature.top;
    const int belowRows = foot.signatureRows * 40 + 20;
    if (foot.signatureRows > 0) {
        footSignatureTop = belowRows;
        placed.footSignature.top = belowRows;
        placed.pageNumbers.top = belowRows;
    }
    const QPointF pageNumbersAt = pageNumberSpot(style, foot, pageWidth, belowRows);
    const int pageCount = int(pages.size());
    for (Page &page : pages) {
        placeSignatureRows(page, signatures, foot, ruled, pageWidth, style.bodyFont);
        placeHeader(page, style, foot, pageWidth, placed.header);
        placeFootSignature(page, style.footSignature, foot, footSignatureTop, pageWidth, placed.footSignature);
        placePageNumbers(page, style, pageCount, blankForm, foot, pageNumbersAt);
    }
    if (style.pageNumberParts != PageNumberParts::None && !pages.isEmpty())
        placed.pageNumbers = {rounded(pageNumbersAt.x()), rounded(pageNumbersAt.y())};
}

} // namespace

double textHeight(double points)
{
    return LineBreak::metricsForPoints(points).H;
}

double textWidth(const QString &text, double points)
{
    int cells = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
            continue;
        cells += c.unicode() < 0x80 ? 1 : 2;
    }
    return cells * textHeight(points) / 2.0;
}

Result composePages(const Input &input, const PrintStyleValues &style, const Snap &snap)
{
    Result result;
    if (!style.notNumbers.isEmpty()) {
        result.error = QStringLiteral("打印样式中以下参数应为数字：") + style.notNumbers.join(QStringLiteral("，"));
        return result;
    }
    const QList<int> &ruled = ruledLinePositions();
    const double pageWidth = style.pageWidth;

    const TitleBlockResult title = buildTitleBlock(input, style, snap, snap.rows);
    const double contentBottom = title.bottom;
    result.particularsRows = title.particularsRows;
    result.placed = title.placed;
    result.warnings = title.warnings;

    result.titleBandHeight = snap.ruledLine > 0 ? snap.ruledLine : contentBottom;
    const FirstPageBody firstBody = firstPageBody(result.titleBandHeight, ruled);
    result.firstPageLines = firstBody.rows;
    result.placed.firstPageRows = firstBody.rows + result.particularsRows;

    const int signatureRows = signatureRowsPerPage(style, input.signatureLines);
    const LinesPerPage capacity = linesPerPage(firstBody.rows, signatureRows);
    result.lines = bodyLines(input, style, firstBody.rows, capacity, signatureRows);

    result.model = emptyModel(style, ruled, pageWidth, input.programFolder);
    Page first = title.page;
    first.number = 1;
    first.ruledFrom = std::min(firstBody.firstRow, kLinesPerPage);
    result.model.pages.append(first);
    layBodyLines(result.model.pages, result.lines.content, firstBody.firstRow, capacity, ruled, pageWidth,
                 style.bodyFont);
    const PageFoot foot{signatureRows, double(ruled[kLinesPerPage - signatureRows]),
                        double(result.placed.particulars.left.value_or(0))};
    placePageFurniture(result.model.pages, style, result.lines.foot, foot, input.blankForm, ruled, pageWidth,
                       result.placed);
    result.ok = true;
    return result;
}

Result composePagesAuto(const Input &input, const PrintStyleValues &style)
{
    // Dry run: the height of the title band and the particulars rows.
    const TitleBlockResult dryRun = buildTitleBlock(input, style, Snap{}, 1);
    const double bandHeight = dryRun.bottom;
    Snap snap;
    const QList<int> &ruled = ruledLinePositions();
    for (int i = 0; i < ruled.size(); ++i) {
        if (std::abs(ruled[i] - bandHeight) < 20 && ruled[i] > 0) {
            snap.delta = rounded(ruled[i] - bandHeight);
            snap.ruledLine = ruled[i];
            snap.nextRuledLine = i + 1 < ruled.size() ? ruled[i + 1] : 0;
            break;
        }
    }
    snap.rows = dryRun.particularsRows;
    return composePages(input, style, snap);
}

Result compose(const Input &input, const PrintStyleValues &style)
{
    if (style.particularsCustom)
        return composePages(input, style, Snap{});
    return composePagesAuto(input, style);
}

} // namespace PageCompose
