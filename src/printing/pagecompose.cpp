#include "printing/pagecompose.h"

#include "core/gbkcodec.h"
#include "core/utilities.h"
#include "printing/reportvalues.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace pagecompose {

using namespace printing;

namespace {

// Rounding of positions: halves away from zero.
int rounded(double value)
{
    return int(std::lround(value));
}

double num(const QString &value, double fallback = 0)
{
    return styleNumber(value, fallback);
}

bool flag(const QString &value)
{
    return value.trimmed() == u"1";
}

FontSpec fontOf(const QString &family, const QString &size, bool bold)
{
    return FontSpec{family.trimmed(), sizeNamePoints(size), bold};
}

QString writeBack(double value)
{
    return QString::number(rounded(value));
}

// Text box of a title element, header or foot signature aligned across the page
// width at top y, or placed at its left and top keys when the alignment is
// custom. The computed left and top are written back (the top less
// customTopOffset, the top of the band the box sits in).
TextItem alignedBox(const QString &name, const QString &text, const FontSpec &font, const QString &align, QString &left,
                    QString &top, double y, double pageWidth, double customTopOffset = 0)
{
    TextItem box{name, {}, text, font, Align::Left, true};
    const double height = textHeight(font.points);
    const double width = textWidth(text, font.points);
    const QString mode = align.trimmed();
    if (mode == u"自定义") {
        box.rect = QRectF(num(left), num(top) + customTopOffset, width + 2, height);
        return box;
    }
    box.rect = QRectF(0, y, pageWidth, height);
    if (mode == u"居左") {
        left = QStringLiteral("0");
    } else if (mode == u"居右") {
        box.align = Align::Right;
        left = writeBack(pageWidth - (width + 2));
    } else {
        box.align = Align::Center;
        left = QString::number(rounded(pageWidth / 2) - rounded(width / 2));
    }
    top = writeBack(y - customTopOffset);
    return box;
}

// Spreads the snap difference over the particulars rows of the dry run: every
// row gets delta / rows extra units, the first |delta % rows| rows one more in
// the direction of delta.
class RowSpread
{
public:
    RowSpread(int delta, int dryRows)
    {
        const int rows = std::max(1, dryRows);
        m_perRow = delta / rows;
        m_rowsWithOneMore = std::abs(delta % rows);
        m_direction = delta < 0 ? -1 : 1;
    }
    int extra(int row) const { return m_perRow + (row < m_rowsWithOneMore ? m_direction : 0); }

private:
    int m_perRow = 0;
    int m_rowsWithOneMore = 0;
    int m_direction = 1;
};

// The title block of the first page: unit name lines, title, talk count and
// the particulars block, placed from the top down. The positions it computes
// are written back into the style.
class TitleBlock
{
public:
    TitleBlock(const Input &input, PrintStyle &style, const Snap &snap) : m_input(input), m_style(style), m_snap(snap)
    {
        m_pageWidth = num(style.pagewidth, 604);
    }

    // Builds the block; answers the bottom of its content. dryRows: the number
    // of particulars rows of the dry run (for the spread of delta).
    double build(int dryRows)
    {
        m_y = 0;
        m_bottom = 0;
        placeTitleElement(QStringLiteral("dwmc"), m_style.dwmc, m_style.dwmc_align, m_style.dwmc_left, m_style.dwmc_top,
                          m_style.dwmc_font, m_style.dwmc_size, m_style.dwmc_bold);
        placeTitleElement(QStringLiteral("dwmc1"), m_style.dwmc1, m_style.dwmc1_align, m_style.dwmc1_left,
                          m_style.dwmc1_top, m_style.dwmc1_font, m_style.dwmc1_size, m_style.dwmc1_bold);
        if (num(m_style.blmc_topline) != 0) {
            placeRule(QStringLiteral("blmc_line"), m_style.blmc_topline, m_style.blmc_topline_top, 8);
            m_y += 16;
        } else if (m_y > 0 && !m_style.blmc.trimmed().isEmpty()) {
            m_y += kUnitNameToTitleGap; // the title does not touch the unit name above it
        }
        placeTitleElement(QStringLiteral("blmc"), m_style.blmc, m_style.blmc_align, m_style.blmc_left, m_style.blmc_top,
                          m_style.blmc_font, m_style.blmc_size, m_style.blmc_bold);
        placeTalkCount();
        if (num(m_style.gdnr_topline) != 0) {
            placeRule(QStringLiteral("gdnr_line"), m_style.gdnr_topline, m_style.gdnr_topline_top, 3);
            m_y += 8;
        }
        placeParticulars(dryRows);
        return m_bottom;
    }

    int particularsRows() const { return m_rows; }
    const Page &page() const { return m_page; }
    QStringList warnings() const { return m_warnings; }

private:
    void extendBottom(const QRectF &rect) { m_bottom = std::max(m_bottom, rect.bottom()); }

    // The smallest size a particulars value shrinks to before it wraps, and the
    // most rows a wrapped value takes.
    static constexpr double kSmallestValuePoints = 9;
    static constexpr int kMostValueRows = 3;
    // Space between the unit name lines and the title under them.
    static constexpr double kUnitNameToTitleGap = 12;

    void placeTitleElement(const QString &name, const QString &text, const QString &align, QString &left, QString &top,
                           const QString &font, const QString &size, const QString &bold)
    {
        if (text.trimmed().isEmpty())
            return;
        const TextItem box =
            alignedBox(name, text.trimmed(), fontOf(font, size, flag(bold)), align, left, top, m_y, m_pageWidth);
        top = writeBack(box.rect.top());
        m_y = box.rect.bottom();
        extendBottom(box.rect);
        m_page.texts.append(box);
    }

    // A rule across the page width at its top key, or gap units below y when
    // that is 0.
    void placeRule(const QString &name, const QString &thickness, const QString &topKey, double gap)
    {
        const double top = num(topKey) != 0 ? num(topKey) : m_y + gap;
        const double left = num(m_style.gdnr_left);
        m_page.lines.append({name, {left, top}, {left + m_pageWidth, top}, num(thickness)});
    }

    // "第", the underlined number and "次", 2 units apart.
    void placeTalkCount()
    {
        const QString style = m_style.thcs_style.trimmed();
        if (style == u"不显示")
            return;
        QString number = m_input.talkCount.trimmed();
        if (m_input.blankForm) {
            number = QStringLiteral("  ");
        } else if (style == u"中文数字[一]") {
            bool ok = false;
            const double value = number.toDouble(&ok);
            if (ok)
                number = numberToChinese(value);
        }
        const QString align = m_style.thcs_align.trimmed();
        const bool custom = align == u"自定义";
        if (custom)
            number = u' ' + number + u' ';
        const double points = sizeNamePoints(m_style.thcs_size);
        const double height = textHeight(points);
        const QString before = QStringLiteral("第"), after = QStringLiteral("次");
        const double beforeWidth = textWidth(before, points) + 2;
        const double numberWidth = textWidth(number, points) + 2;
        const double afterWidth = textWidth(after, points) + 2;
        const double total = beforeWidth + 2 + numberWidth + 2 + afterWidth;
        double x = 0, y = m_y;
        if (custom) {
            x = num(m_style.thcs_left);
            y = num(m_style.thcs_top);
        } else if (align == u"居中") {
            x = m_pageWidth / 2 - textWidth(before + number + after, points) / 2 - 7;
        } else if (align == u"居左") {
            x = 0;
        } else {
            x = m_pageWidth - total;
        }
        const FontSpec words = fontOf(m_style.thcs_font, m_style.thcs_size, flag(m_style.blmc_bold));
        const FontSpec digits = fontOf(m_style.thcs_font, m_style.thcs_size, flag(m_style.thcs_bold));
        const double numberLeft = x + beforeWidth + 2;
        const double afterLeft = numberLeft + numberWidth + 2;
        m_page.texts.append(
            {QStringLiteral("thcs_1"), QRectF(x, y, beforeWidth, height), before, words, Align::Left, true});
        m_page.texts.append({QStringLiteral("thcs_2"), QRectF(numberLeft, y, numberWidth, height), number, digits,
                             Align::Center, true});
        m_page.texts.append(
            {QStringLiteral("thcs_3"), QRectF(afterLeft, y, afterWidth, height), after, words, Align::Left, true});
        m_page.lines.append(
            {QStringLiteral("thcsl_l1"), {numberLeft, y + height}, {numberLeft + numberWidth, y + height}, 1});
        m_style.thcs_left = writeBack(x);
        m_style.thcs_top = writeBack(y);
        m_y = y + height;
        extendBottom(QRectF(x, y, total, height));
    }

    // One placed particulars item: its row and its boxes in m_page.texts.
    struct PlacedItem
    {
        int row;
        int labelIndex; // -1 without label
        int valueIndex;
        bool hasField;
        QString underlineName;
        QList<int> continuations = {}; // further lines of a value wrapped onto the rows below
    };

    // Indexes of an item's boxes in m_page.texts: label, value and the value's further lines.
    static QList<int> boxesOf(const PlacedItem &entry)
    {
        QList<int> boxes;
        if (entry.labelIndex >= 0)
            boxes << entry.labelIndex;
        boxes << entry.valueIndex;
        return boxes + entry.continuations;
    }

    // The items of the list that are shown; an item without width is noted.
    QList<ParticularsItem> shownParticulars()
    {
        QList<ParticularsItem> items;
        for (const QString &raw : m_input.particulars) {
            ParticularsItem item = parseParticularsItem(raw);
            if (!item.shown)
                continue;
            if (!item.valid)
                m_warnings << QStringLiteral("笔录基本信息项目缺少“-宽度”，按宽度0处理：") + raw;
            items.append(item);
        }
        return items;
    }

    // Where the block starts: under what is placed so far, or at gdnr_left and
    // gdnr_top (when not 0) with custom placement. The rounded start is written back.
    QPointF particularsStart()
    {
        double x = 0, y = m_y;
        if (m_style.gdnr_align.trimmed() == u"自定义") {
            if (num(m_style.gdnr_left) != 0)
                x = num(m_style.gdnr_left);
            if (num(m_style.gdnr_top) != 0)
                y = num(m_style.gdnr_top);
        }
        m_style.gdnr_left = writeBack(x);
        m_style.gdnr_top = writeBack(y);
        return {x, y};
    }

    // Without shown items, an empty box keeps the snapped band height.
    void placeEmptyParticulars(double y)
    {
        if (y > 0 && m_snap.ruledLine > 0) {
            const double height = m_snap.delta < 0 ? m_snap.nextRuledLine - y + 2 : m_snap.delta + 2;
            m_page.texts.append({QStringLiteral("kbgdnr"), QRectF(0, y, m_pageWidth, std::max(0.0, height)), {}, {}});
            y = m_snap.nextRuledLine;
        }
        m_bottom = std::max(m_bottom, y);
    }

    QString labelOf(const ParticularsItem &item) const
    {
        return relabel(item.labelFirst() ? item.label : item.trailing, m_style.kind);
    }

    double labelWidth(const QString &label) const
    {
        return label.isEmpty() ? 0.0 : textWidth(label, sizeNamePoints(m_style.gdnr_size)) + 2;
    }

    static double valueWidth(const ParticularsItem &item) { return std::max(0.0, num(item.widthText, 0)); }

    // The value box of an item: its field expanded (empty on the blank form),
    // aligned as the item says; its font is fitted to the final box later.
    TextItem valueBox(const ParticularsItem &item, const QString &name) const
    {
        TextItem box{name, {}, {}, fontOf(m_style.gdnr_font, m_style.gdnr_size, false), Align::Justify, true};
        if (!m_input.blankForm)
            box.text = expandField(item.field, m_input.variables);
        const QChar letter = item.alignment;
        box.align = letter == u'L'   ? Align::Left
                    : letter == u'R' ? Align::Right
                    : letter == u'C' ? Align::Center
                                     : (m_input.blankForm ? Align::Left : Align::Justify);
        return box;
    }

    // Fits the value of a placed item into its final box: the font shrinks
    // until the text fits, down to kSmallestValuePoints; a text still too long
    // wraps onto the following particulars rows (boxes of the same left and
    // width, kMostValueRows rows at most). Answers the rows added below the
    // item's row.
    int fitValue(PlacedItem &entry, double lineSpace)
    {
        TextItem &box = m_page.texts[entry.valueIndex];
        if (box.text.isEmpty())
            return 0;
        const double width = box.rect.width();
        const double nominal = box.font.points;
        const double smallest = std::min(nominal, kSmallestValuePoints);
        QStringList lines;
        for (int rows = 1; rows <= kMostValueRows && lines.isEmpty(); ++rows) {
            for (double points = nominal; points >= smallest; points = nextSmallerSize(points, smallest)) {
                const QStringList wrapped = wrapToWidth(box.text, width, points);
                if (wrapped.size() <= rows) {
                    lines = wrapped;
                    box.font.points = points;
                    break;
                }
                if (points == smallest)
                    break;
            }
        }
        if (lines.isEmpty()) {
            // Not even the most rows hold it: smaller still, down to 1 pt; what
            // is left beyond the last row stays on it.
            double points = smallest;
            while (points > 1 && wrapToWidth(box.text, width, points).size() > kMostValueRows)
                points = std::max(1.0, points - 1);
            box.font.points = points;
            lines = wrapToWidth(box.text, width, points);
            if (lines.size() > kMostValueRows)
                lines = lines.mid(0, kMostValueRows - 1) << lines.mid(kMostValueRows - 1).join(QString());
        }
        const TextItem first = box;
        m_page.texts[entry.valueIndex].text = lines.first();
        for (int k = 1; k < lines.size(); ++k) {
            TextItem next = first;
            next.name = first.name + u'_' + QString::number(k + 1);
            next.text = lines[k];
            next.rect.translate(0, k * lineSpace);
            if (next.align == Align::Justify)
                next.align = Align::Left;
            entry.continuations.append(int(m_page.texts.size()));
            m_page.texts.append(next);
        }
        return int(lines.size()) - 1;
    }

    static double nextSmallerSize(double points, double smallest) { return std::max(smallest, points - 1); }

    // The text cut into lines of at most width at the given size: a line ends
    // after a character that no longer fits, but a Latin word is kept whole
    // while the line holds something before it; a closing mark stays with the
    // character before it and blanks at a line start are dropped.
    static QStringList wrapToWidth(const QString &text, double width, double points)
    {
        const double cell = textHeight(points) / 2.0;
        const auto isWordChar = [](QChar c) { return c.unicode() < 0x80 && c != u' '; };
        static const QString closing = QStringLiteral("，。、；：？！）》」』”’,.;:?!)");
        QStringList lines;
        QString line;
        double used = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString unit = text.mid(i, len);
            const double w = (text[i].unicode() < 0x80 ? 1 : 2) * cell;
            if (used + w > width && !line.isEmpty()) {
                qsizetype cut = line.size();
                if (isWordChar(text[i])) {
                    while (cut > 0 && isWordChar(line[cut - 1]))
                        --cut;
                } else if (closing.contains(text[i])) {
                    cut -= line.size() > 1 && line[cut - 1].isLowSurrogate() ? 2 : 1;
                }
                QString carry;
                if (cut > 0) {
                    carry = line.mid(cut);
                    line.truncate(cut);
                }
                lines << line;
                line = carry;
                used = textWidth(line, points);
            }
            if (line.isEmpty() && unit == u" ") {
                i += len - 1;
                continue;
            }
            line += unit;
            used += w;
            i += len - 1;
        }
        if (!line.isEmpty() || lines.isEmpty())
            lines << line;
        return lines;
    }

    // The items label and value (or value and label) from left to right; an
    // item that does not fit the rest of the row starts a new row, and the
    // rightmost box before it, like the last item's, reaches the right edge.
    void placeParticulars(int dryRows)
    {
        const QList<ParticularsItem> items = shownParticulars();
        const QPointF start = particularsStart();
        double x = start.x(), y = start.y();
        const double rowLeft = num(m_style.gdnr_left);
        const RowSpread spread(m_snap.delta, dryRows);
        m_rows = 1;

        if (items.isEmpty()) {
            placeEmptyParticulars(y);
            return;
        }

        const double lineSpace = num(m_style.gdnr_linespace, 40);
        const FontSpec labelFont = fontOf(m_style.gdnr_font, m_style.gdnr_size, flag(m_style.gdnr_bold));

        QList<PlacedItem> placed;
        int rowsBelow = 0; // rows taken below the current row by wrapped values
        for (int i = 0; i < items.size(); ++i) {
            const ParticularsItem &item = items[i];
            const int row = m_rows - 1;
            const double top = y + rounded(lineSpace / 2) + spread.extra(row);
            const QString label = labelOf(item);
            const double labelW = labelWidth(label);
            const double valueW = valueWidth(item);
            const QString names = item.fieldNames().join(QString());
            const QString index = QString::number(i);

            TextItem labelBox{names + u'a' + index + QStringLiteral("_0"), {}, label, labelFont, Align::Left, true};
            TextItem value = valueBox(item, names + u'a' + index + QStringLiteral("_1"));

            PlacedItem entry{row, -1, -1, !item.field.isEmpty(), names + QStringLiteral("l_l") + index};
            auto putLabel = [&] {
                if (label.isEmpty())
                    return;
                labelBox.rect = QRectF(x, top, labelW, 26);
                x += labelW;
                entry.labelIndex = int(m_page.texts.size());
                m_page.texts.append(labelBox);
            };
            auto putValue = [&] {
                value.rect = QRectF(x, top, valueW, 26);
                x += valueW;
                entry.valueIndex = int(m_page.texts.size());
                m_page.texts.append(value);
            };
            if (item.labelFirst()) {
                putLabel();
                putValue();
            } else {
                putValue();
                putLabel();
            }

            const bool last = i + 1 == items.size();
            bool rowEnds = false;
            if (!last) {
                const ParticularsItem &next = items[i + 1];
                const double nextWidth = labelWidth(labelOf(next)) + valueWidth(next);
                rowEnds = x + nextWidth > m_pageWidth;
            }
            if (last || rowEnds) {
                QRectF &rightmost = m_page.texts[std::max(entry.labelIndex, entry.valueIndex)].rect;
                rightmost.setWidth(std::max(rightmost.width(), m_pageWidth - rightmost.left()));
            }
            rowsBelow = std::max(rowsBelow, fitValue(entry, lineSpace));
            placed.append(entry);

            if (rowEnds) {
                for (int passed = 0; passed <= rowsBelow; ++passed)
                    y += lineSpace + spread.extra(row + passed);
                m_rows += 1 + rowsBelow;
                rowsBelow = 0;
                x = rowLeft;
            } else if (last) {
                m_rows += rowsBelow;
            }
        }

        if (m_snap.ruledLine > 0)
            snapLastRow(placed);
        underlineValues(placed);
    }

    // With automatic placement the last row ends 2 units below the ruled line.
    void snapLastRow(const QList<PlacedItem> &placed)
    {
        const int lastRow = placed.back().row;
        double rowBottom = 0;
        for (const PlacedItem &entry : placed)
            if (entry.row == lastRow)
                for (int index : boxesOf(entry))
                    rowBottom = std::max(rowBottom, m_page.texts[index].rect.bottom());
        const double shift = (m_snap.ruledLine + 2) - rowBottom;
        for (const PlacedItem &entry : placed) {
            if (entry.row != lastRow)
                continue;
            for (int index : boxesOf(entry))
                m_page.texts[index].rect.translate(0, shift);
        }
    }

    // A value with a field is underlined 3 units above its bottom while a line
    // of particulars still fits below on the page.
    void underlineValues(const QList<PlacedItem> &placed)
    {
        for (const PlacedItem &entry : placed) {
            if (entry.labelIndex >= 0)
                extendBottom(m_page.texts[entry.labelIndex].rect);
            QList<int> values{entry.valueIndex};
            values += entry.continuations;
            for (int k = 0; k < values.size(); ++k) {
                const QRectF &value = m_page.texts[values[k]].rect;
                extendBottom(value);
                const double lineY = value.bottom() - 3;
                const QString name = k == 0 ? entry.underlineName : entry.underlineName + u'_' + QString::number(k + 1);
                if (entry.hasField && lineY + num(m_style.gdnr_linespace, 40) <= kRuledPageHeight)
                    m_page.lines.append({name, {value.left(), lineY}, {value.right(), lineY}, 1});
            }
        }
    }

    const Input &m_input;
    PrintStyle &m_style;
    Snap m_snap;
    double m_pageWidth = 604;
    double m_y = 0;
    double m_bottom = 0;
    int m_rows = 1;
    Page m_page;
    QStringList m_warnings;
};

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
int signatureRowsPerPage(const PrintStyle &style, const QStringList &signatureLines)
{
    if (style.thnr_qm_wz.trimmed() != u"每页尾部")
        return 0;
    return std::min<int>(int(signatureLines.size()), kLinesPerPage - 1);
}

// The body lines a page holds: the first page below its title band, later
// pages whole (at least one line), each less the signature rows.
struct LinesPerPage
{
    int firstPage = 0;
    int laterPage = 1;
};

LinesPerPage linesPerPage(int firstPageRows, int signatureRows)
{
    return {std::max(0, firstPageRows - signatureRows), std::max(1, kLinesPerPage - signatureRows)};
}

linebreak::Line lineOfKind(const QString &text, linebreak::LineKind kind)
{
    return linebreak::Line{text, {}, false, false, kind};
}

// The blank form's body: as many blank lines as its pages hold. (With a title
// band of one particulars row this is (pages - 1) x 22 + 22 - rows - S x pages
// for S signature rows; counting the rows the band really takes keeps a form of
// N pages on N pages.)
linebreak::Result blankFormLines(int pages, const LinesPerPage &capacity, const linebreak::Metrics &metrics,
                                 const QStringList &signatureLines, int signatureRows)
{
    linebreak::Result lines;
    lines.metrics = metrics;
    const int count = capacity.firstPage + (std::max(1, pages) - 1) * capacity.laterPage;
    for (int i = 0; i < count; ++i)
        lines.content.append(lineOfKind(QStringLiteral(" "), linebreak::LineKind::Blank));
    if (signatureRows > 0)
        for (const QString &signature : signatureLines)
            lines.foot.append(lineOfKind(signature, linebreak::LineKind::Signature));
    lines.contentLines = std::max(0, count);
    return lines;
}

// The body broken into lines (blank lines for the blank form). Reads
// gdnr_blsy_hs, so runs after the first page's lines are written back.
linebreak::Result bodyLines(const Input &input, const PrintStyle &style, int particularsRows,
                            const LinesPerPage &capacity, int signatureRows)
{
    linebreak::Settings settings = linebreak::settingsFromStyle(style, particularsRows);
    settings.signatureLines = input.signatureLines;
    settings.logFolder = input.programFolder;
    if (input.blankForm)
        return blankFormLines(input.blankPages, capacity, settings.metrics, input.signatureLines, signatureRows);
    return linebreak::layoutContent(input.paragraphs, settings);
}

Ruling rulingOf(const PrintStyle &style)
{
    const QString ruling = style.thnr_gs.trimmed();
    return ruling == u"空白" ? Ruling::None : ruling == u"带虚线" ? Ruling::Dashed : Ruling::Solid;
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
PageModel emptyModel(const PrintStyle &style, const QList<int> &ruled, double pageWidth, const QString &programFolder)
{
    PageModel model;
    model.marginsMm = QMarginsF(num(style.leftmargin) * 10, num(style.topmargin) * 10, num(style.rightmargin) * 10,
                                num(style.bottommargin) * 10);
    model.pageWidth = pageWidth;
    model.ruledPositions = ruled;
    model.title = style.blmc;
    model.ruling = rulingOf(style);
    attachRulingPicture(model, programFolder);
    return model;
}

FontSpec bodyFontOf(const PrintStyle &style)
{
    return fontOf(style.thnr_font, style.thnr_size, style.thnr_bold.trimmed() != u"0");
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
BodyLine bodyLineIn(const QRectF &row, const linebreak::Line &line, const FontSpec &font)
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
void layBodyLines(QList<Page> &pages, const QList<linebreak::Line> &lines, int firstRow, const LinesPerPage &capacity,
                  const QList<int> &ruled, double pageWidth, const FontSpec &font)
{
    int row = firstRow;
    int linesOnPage = 0;
    if (capacity.laterPage > 0)
        pages.reserve(pages.size() + lines.size() / capacity.laterPage + 1);
    for (const linebreak::Line &line : lines) {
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

// The foot of every page: its top (the ruled line above the signature rows)
// and the signature rows above the foot's furniture.
struct PageFoot
{
    int signatureRows = 0;
    double top = kRuledPageHeight;
};

// The signature lines in the last ruled rows and the rule under them.
void placeSignatureRows(Page &page, const QList<linebreak::Line> &signatures, const PageFoot &foot,
                        const QString &ruleLeft, const QList<int> &ruled, double pageWidth, const FontSpec &font)
{
    for (int i = 0; i < foot.signatureRows && i < signatures.size(); ++i) {
        const int row = kLinesPerPage - foot.signatureRows + i;
        page.body.append(BodyLine{ruledRow(ruled, row, pageWidth), signatures[i].text, {}, false, font});
    }
    if (foot.signatureRows > 0) {
        const double y = foot.top + foot.signatureRows * 40 + 7;
        const double x = num(ruleLeft);
        page.lines.append({QStringLiteral("footer_line"), {x, y}, {x + pageWidth, y}, 2});
    }
}

// The page header above later pages, and above the first page (with a rule
// under it) when the style asks for it.
void placeHeader(Page &page, PrintStyle &style, double pageWidth)
{
    if (style.header.trimmed().isEmpty())
        return;
    const FontSpec font = fontOf(style.header_font, style.header_size, flag(style.header_bold));
    const double height = textHeight(font.points);
    if (page.number > 1) {
        page.texts.append(alignedBox(QStringLiteral("header1"), style.header.trimmed(), font, style.header_align,
                                     style.header_left, style.header_top, -height - 5, pageWidth));
    } else if (flag(style.header_syxs)) {
        const TextItem box =
            alignedBox(QStringLiteral("title_header1"), style.header.trimmed(), font, style.header_align,
                       style.header_left, style.header_top, -height - 8, pageWidth);
        const double ruleY = box.rect.bottom() + 2;
        const double x = num(style.gdnr_left);
        page.texts.append(box);
        page.lines.append({QStringLiteral("title_header1_line"), {x, ruleY}, {x + pageWidth, ruleY}, 3});
    }
}

// The foot signature, 15 units below the foot's top (at footer_blqm_top under
// the signature rows).
void placeFootSignature(Page &page, PrintStyle &style, const PageFoot &foot, double pageWidth)
{
    if (style.footer_blqmmc.trimmed().isEmpty())
        return;
    const FontSpec font = fontOf(style.footer_blqm_font, style.footer_blqm_size, flag(style.footer_blqm_bold));
    const double top = foot.signatureRows > 0 ? foot.top + num(style.footer_blqm_top) : foot.top + 15;
    page.texts.append(alignedBox(QStringLiteral("footer_qm1"), style.footer_blqmmc.trimmed(), font,
                                 style.footer_blqm_align, style.footer_blqm_left, style.footer_blqm_top, top, pageWidth,
                                 foot.top));
}

// " 第" n "页" and/or " 共" total "页" flush right in the foot, the numbers
// underlined; the resulting position is written back.
void placePageNumbers(Page &page, PrintStyle &style, int pageCount, bool blankForm, const PageFoot &foot,
                      double pageWidth)
{
    const QString format = style.footer_ym_gs.trimmed();
    if (format != u"3" && format != u"1" && format != u"2")
        return;
    const FontSpec font = fontOf(style.footer_ym_font, style.footer_ym_size, flag(style.footer_ym_bold));
    const double height = textHeight(font.points);
    const double wordWidth = textWidth(QStringLiteral("第"), font.points) + 2;
    const double numberWidth = 32;
    struct Piece
    {
        QString name, text;
        bool isNumber;
    };
    QList<Piece> pieces;
    const QString pageNumber = blankForm ? QString() : QString::number(page.number);
    const QString pageTotal = blankForm ? QString() : QString::number(pageCount);
    if (format != u"2")
        pieces << Piece{QStringLiteral("footer_ym_1"), QStringLiteral(" 第"), false}
               << Piece{QStringLiteral("curpage"), pageNumber, true}
               << Piece{QStringLiteral("footer_ym_2_"), QStringLiteral("页"), false};
    if (format != u"1")
        pieces << Piece{QStringLiteral("footer_ym_3"), QStringLiteral(" 共"), false}
               << Piece{QStringLiteral("tolpage"), pageTotal, true}
               << Piece{QStringLiteral("footer_ym_4"), QStringLiteral("页"), false};
    double width = 0;
    for (const Piece &piece : pieces)
        width += piece.isNumber ? numberWidth : wordWidth;

    const QString where = style.footer_ym_wz.trimmed();
    double x = pageWidth - width;
    double topInFoot = 15;
    if (where == u"自定义" || foot.signatureRows > 0) {
        if (num(style.footer_ym_top) != 0)
            topInFoot = num(style.footer_ym_top);
        if (num(style.footer_ym_left) != 0)
            x = num(style.footer_ym_left);
    } else if (where == u"右上角") {
        topInFoot = -915;
    }
    style.footer_ym_left = writeBack(x);
    style.footer_ym_top = writeBack(topInFoot);

    const double y = foot.top + topInFoot;
    int underlines = 0;
    for (const Piece &piece : pieces) {
        const double pieceWidth = piece.isNumber ? numberWidth : wordWidth;
        page.texts.append({piece.name, QRectF(x, y, pieceWidth, height), piece.text, font,
                           piece.isNumber ? Align::Center : Align::Left, true});
        if (piece.isNumber) {
            page.lines.append({underlines++ == 0 ? QStringLiteral("footer_ym_l") : QStringLiteral("footer_ym_2"),
                               {x, y + height},
                               {x + pieceWidth, y + height},
                               1});
        }
        x += pieceWidth;
    }
}

// Header, signature rows, foot signature and page numbers of every page.
void placePageFurniture(QList<Page> &pages, PrintStyle &style, const QList<linebreak::Line> &signatures,
                        int signatureRows, bool blankForm, const QList<int> &ruled, double pageWidth)
{
    const PageFoot foot{signatureRows, double(ruled[kLinesPerPage - signatureRows])};
    if (signatureRows > 0) {
        style.footer_blqm_top = QString::number(signatureRows * 40 + 20);
        style.footer_ym_top = QString::number(signatureRows * 40 + 20);
    }
    const FontSpec bodyFont = bodyFontOf(style);
    const int pageCount = int(pages.size());
    for (Page &page : pages) {
        placeSignatureRows(page, signatures, foot, style.gdnr_left, ruled, pageWidth, bodyFont);
        placeHeader(page, style, pageWidth);
        placeFootSignature(page, style, foot, pageWidth);
        placePageNumbers(page, style, pageCount, blankForm, foot, pageWidth);
    }
}

} // namespace

double textHeight(double points)
{
    return linebreak::metricsForPoints(points).H;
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

Result composePages(const Input &input, PrintStyle &style, const Snap &snap)
{
    Result result;
    const QStringList notNumbers = invalidNumericValues(style);
    if (!notNumbers.isEmpty()) {
        result.error = QStringLiteral("打印样式中以下参数应为数字：") + notNumbers.join(QStringLiteral("，"));
        return result;
    }
    const QList<int> &ruled = ruledLinePositions();
    const double pageWidth = num(style.pagewidth, 604);

    TitleBlock title(input, style, snap);
    const double contentBottom = title.build(snap.rows);
    result.particularsRows = title.particularsRows();
    result.warnings = title.warnings();

    result.titleBandHeight = snap.ruledLine > 0 ? snap.ruledLine : contentBottom;
    const FirstPageBody firstBody = firstPageBody(result.titleBandHeight, ruled);
    result.firstPageLines = firstBody.rows;
    style.gdnr_blsy_hs = QString::number(firstBody.rows + result.particularsRows);

    const int signatureRows = signatureRowsPerPage(style, input.signatureLines);
    const LinesPerPage capacity = linesPerPage(firstBody.rows, signatureRows);
    result.lines = bodyLines(input, style, result.particularsRows, capacity, signatureRows);

    result.model = emptyModel(style, ruled, pageWidth, input.programFolder);
    Page first = title.page();
    first.number = 1;
    first.ruledFrom = std::min(firstBody.firstRow, kLinesPerPage);
    result.model.pages.append(first);
    layBodyLines(result.model.pages, result.lines.content, firstBody.firstRow, capacity, ruled, pageWidth,
                 bodyFontOf(style));
    placePageFurniture(result.model.pages, style, result.lines.foot, signatureRows, input.blankForm, ruled, pageWidth);
    result.ok = true;
    return result;
}

Result composePagesAuto(const Input &input, PrintStyle &style)
{
    // Dry run on a copy: the height of the title band and the particulars rows.
    PrintStyle dryStyle = style;
    TitleBlock dryRun(input, dryStyle, Snap{});
    const double bandHeight = dryRun.build(1);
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
    snap.rows = dryRun.particularsRows();
    return composePages(input, style, snap);
}

Result compose(const Input &input, PrintStyle &style)
{
    if (style.gdnr_align.trimmed() == u"自定义")
        return composePages(input, style, Snap{});
    return composePagesAuto(input, style);
}

} // namespace pagecompose
