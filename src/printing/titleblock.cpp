#include "printing/titleblock.h"

#include "core/utilities.h"
#include "printing/composetools.h"
#include "printing/reportvalues.h"

#include <algorithm>
#include <cmath>

namespace PageCompose {

using namespace Printing;

namespace {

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
// the particulars block, placed from the top down. The positions it chooses
// are noted in placed().
class TitleBlock
{
public:
    TitleBlock(const Input &input, const PrintStyleValues &style, const Snap &snap)
        : m_input(input), m_style(style), m_snap(snap)
    {
        m_pageWidth = style.pageWidth;
    }

    // Builds the block; answers the bottom of its content. dryRows: the number
    // of particulars rows of the dry run (for the spread of delta).
    double build(int dryRows)
    {
        m_y = 0;
        m_bottom = 0;
        placeTitleElement(QStringLiteral("dwmc"), m_style.unitName, m_placed.unitName);
        placeTitleElement(QStringLiteral("dwmc1"), m_style.secondUnitName, m_placed.secondUnitName);
        if (m_style.titleRule != 0) {
            placeRule(QStringLiteral("blmc_line"), m_style.titleRule, m_style.titleRuleTop, 8);
            m_y += 16;
        } else if (m_y > 0 && !m_style.title.text.trimmed().isEmpty()) {
            m_y += kUnitNameToTitleGap; // the title does not touch the unit name above it
        }
        placeTitleElement(QStringLiteral("blmc"), m_style.title, m_placed.title);
        placeTalkCount();
        if (m_style.particularsRule != 0) {
            placeRule(QStringLiteral("gdnr_line"), m_style.particularsRule, m_style.particularsRuleTop, 3);
            m_y += 8;
        }
        placeParticulars(dryRows);
        return m_bottom;
    }

    int particularsRows() const { return m_rows; }
    const Placement &placed() const { return m_placed; }
    const Page &page() const { return m_page; }
    QStringList warnings() const { return m_warnings; }

private:
    void extendBottom(const QRectF &rect) { m_bottom = std::max(m_bottom, rect.bottom()); }

    // A particulars value wraps at its own size onto kValueRows rows; only a
    // value those rows do not hold shrinks, down to kSmallestValuePoints, and
    // then takes further rows, kMostValueRows in all. Only a value that not
    // even those hold is set smaller still, so that every word is printed.
    static constexpr double kSmallestValuePoints = 12;
    static constexpr int kValueRows = 3;
    static constexpr int kMostValueRows = 8;
    // Space between the unit name lines and the title under them.
    static constexpr double kUnitNameToTitleGap = 12;

    void placeTitleElement(const QString &name, const StyleElement &element, PlacedPosition &placed)
    {
        if (element.text.trimmed().isEmpty())
            return;
        const TextItem box = alignedBox(name, element.text.trimmed(), element.font, element.align,
                                        {element.left, element.top}, m_y, m_pageWidth, 0, placed);
        placed.top = rounded(box.rect.top());
        m_y = box.rect.bottom();
        extendBottom(box.rect);
        m_page.texts.append(box);
    }

    // The left of the particulars block: 0, or gdnr_left (when not 0) with
    // custom placement.
    double particularsLeft() const
    {
        return m_style.particularsCustom && m_style.particularsLeft != 0 ? m_style.particularsLeft : 0.0;
    }

    // A rule across the page width at its own top, or gap units below y when
    // that is 0. Like the page's other rules it starts at the rounded left of
    // the particulars block as placed.
    void placeRule(const QString &name, double thickness, double ruleTop, double gap)
    {
        const double top = ruleTop != 0 ? ruleTop : m_y + gap;
        const double left = rounded(particularsLeft());
        m_page.lines.append({name, {left, top}, {left + m_pageWidth, top}, thickness});
    }

    // "第", the underlined number and "次", 2 units apart.
    void placeTalkCount()
    {
        const StyleElement &count = m_style.talkCount;
        if (m_style.countNumerals == CountNumerals::Hidden)
            return;
        QString number = m_input.talkCount.trimmed();
        if (m_input.blankForm) {
            number = QStringLiteral("  ");
        } else if (m_style.countNumerals == CountNumerals::Chinese) {
            bool ok = false;
            const double value = number.toDouble(&ok);
            if (ok)
                number = numberToChinese(value);
        }
        const bool custom = count.align == StyleAlign::Custom;
        if (custom)
            number = u' ' + number + u' ';
        const double points = count.font.points;
        const double height = textHeight(points);
        const QString before = QStringLiteral("第"), after = QStringLiteral("次");
        const double beforeWidth = textWidth(before, points) + 2;
        const double numberWidth = textWidth(number, points) + 2;
        const double afterWidth = textWidth(after, points) + 2;
        const double total = beforeWidth + 2 + numberWidth + 2 + afterWidth;
        double x = 0, y = m_y;
        if (custom) {
            x = count.left;
            y = count.top;
        } else if (count.align == StyleAlign::Center) {
            x = m_pageWidth / 2 - textWidth(before + number + after, points) / 2 - 7;
        } else if (count.align == StyleAlign::Left) {
            x = 0;
        } else {
            x = m_pageWidth - total;
        }
        const FontSpec words{count.font.family, points, m_style.title.font.bold};
        const FontSpec digits = count.font;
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
        m_placed.talkCount = {rounded(x), rounded(y)};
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
    // gdnr_top (when not 0) with custom placement. The rounded start is noted.
    QPointF particularsStart()
    {
        const double x = particularsLeft();
        const double y = m_style.particularsCustom && m_style.particularsTop != 0 ? m_style.particularsTop : m_y;
        m_placed.particulars = {rounded(x), rounded(y)};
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
        return label.isEmpty() ? 0.0 : textWidth(label, m_style.particularsFont.points) + 2;
    }

    // The value box of an item: its field expanded (empty on the blank form),
    // aligned as the item says; its font is fitted to the final box later.
    TextItem valueBox(const ParticularsItem &item, const QString &name) const
    {
        const FontSpec font{m_style.particularsFont.family, m_style.particularsFont.points, false};
        TextItem box{name, {}, {}, font, Align::Justify, true};
        if (!m_input.blankForm)
            box.text = expandField(item.field, m_input.variables);
        const QChar letter = item.alignment;
        box.align = letter == u'L'   ? Align::Left
                    : letter == u'R' ? Align::Right
                    : letter == u'C' ? Align::Center
                                     : (m_input.blankForm ? Align::Left : Align::Justify);
        return box;
    }

    // Fits the value of a placed item into its final box (see kValueRows):
    // lines beyond the first go into boxes of the same left and width on the
    // following particulars rows. Answers the rows added below the item's row.
    int fitValue(PlacedItem &entry, double lineSpace)
    {
        TextItem &box = m_page.texts[entry.valueIndex];
        if (box.text.isEmpty())
            return 0;
        const double width = box.rect.width();
        const double nominal = box.font.points;
        const double smallest = std::min(nominal, kSmallestValuePoints);
        double points = nominal;
        QStringList lines = wrapToWidth(box.text, width, points);
        while (lines.size() > kValueRows && points > smallest) {
            points = nextSmallerSize(points, smallest);
            lines = wrapToWidth(box.text, width, points);
        }
        while (lines.size() > kMostValueRows && points > 1) {
            points = nextSmallerSize(points, 1);
            lines = wrapToWidth(box.text, width, points);
        }
        if (lines.size() > kMostValueRows)
            lines = lines.mid(0, kMostValueRows - 1) << lines.mid(kMostValueRows - 1).join(QString());
        box.font.points = points;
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
    // The label and value boxes of the item at index i of the shown
    // particulars, in its order, from x on in row row at top; x is moved past
    // them.
    PlacedItem placeItem(const ParticularsItem &item, int i, int row, double top, double &x)
    {
        const FontSpec labelFont = m_style.particularsFont;
        const QString label = labelOf(item);
        const double labelW = labelWidth(label);
        const double valueW = item.width;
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
        return entry;
    }

    void placeParticulars(int dryRows)
    {
        const QList<ParticularsItem> items = shownParticulars();
        const QPointF start = particularsStart();
        double x = start.x(), y = start.y();
        // Further rows start at the rounded left of the block.
        const double rowLeft = *m_placed.particulars.left;
        const RowSpread spread(m_snap.delta, dryRows);
        m_rows = 1;

        if (items.isEmpty()) {
            placeEmptyParticulars(y);
            return;
        }

        const double lineSpace = m_style.particularsLineSpace;

        QList<PlacedItem> placed;
        int rowsBelow = 0; // rows taken below the current row by wrapped values
        for (int i = 0; i < items.size(); ++i) {
            const ParticularsItem &item = items[i];
            const int row = m_rows - 1;
            const double top = y + rounded(lineSpace / 2) + spread.extra(row);
            PlacedItem entry = placeItem(item, i, row, top, x);

            const bool last = i + 1 == items.size();
            bool rowEnds = false;
            if (!last) {
                const ParticularsItem &next = items[i + 1];
                const double nextWidth = labelWidth(labelOf(next)) + next.width;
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
        settleOnRowLines(placed);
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

    // Every box of the block stands on the line of its row, kLineBelowBox
    // above the box's bottom as placed: labels and values, whatever their
    // size, share one baseline, clear of the descenders above that line. A
    // value with a field is underlined on that line (one line per row: on the
    // snapped last row it is the ruled line itself) while a line of
    // particulars still fits below it on the page.
    void settleOnRowLines(const QList<PlacedItem> &placed)
    {
        const double labelPoints = m_style.particularsFont.points;
        for (const PlacedItem &entry : placed) {
            for (int index : boxesOf(entry)) {
                TextItem &box = m_page.texts[index];
                const double line = box.rect.bottom() - kLineBelowBox;
                box.rect.moveTop(
                    boxTopForBaseline(line - baselineAboveRowLine(labelPoints), box.font.points, box.rect.height()));
                m_bottom = std::max(m_bottom, line + kLineBelowBox);
                const bool value = index != entry.labelIndex;
                if (value && entry.hasField && line + m_style.particularsLineSpace <= kRuledPageHeight) {
                    const qsizetype k = entry.continuations.indexOf(index) + 1; // 0: the value's first row
                    const QString name =
                        k == 0 ? entry.underlineName : entry.underlineName + u'_' + QString::number(k + 1);
                    m_page.lines.append({name, {box.rect.left(), line}, {box.rect.right(), line}, 1});
                }
            }
        }
    }

    const Input &m_input;
    const PrintStyleValues &m_style;
    Snap m_snap;
    double m_pageWidth = 604;
    double m_y = 0;
    double m_bottom = 0;
    int m_rows = 1;
    Page m_page;
    Placement m_placed;
    QStringList m_warnings;
};

} // namespace

TitleBlockResult buildTitleBlock(const Input &input, const PrintStyleValues &style, const Snap &snap, int dryRows)
{
    TitleBlock block(input, style, snap);
    TitleBlockResult result;
    result.bottom = block.build(dryRows);
    result.page = block.page();
    result.particularsRows = block.particularsRows();
    result.placed = block.placed();
    result.warnings = block.warnings();
    return result;
}

} // namespace PageCompose
