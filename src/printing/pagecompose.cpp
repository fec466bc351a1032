#include "printing/pagecompose.h"

#include "core/gbkcodec.h"
#include "core/pubtool.h"
#include "printing/reportvalues.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace pagecompose {

using namespace printing;

namespace {

// Rounding of positions: halves away from zero.
int R(double v)
{
    return int(std::lround(v));
}

double num(const QString &v, double def = 0)
{
    return styleNumber(v, def);
}

bool flag(const QString &v)
{
    return v.trimmed() == u"1";
}

FontSpec fontOf(const QString &family, const QString &size, bool bold)
{
    return FontSpec{family.trimmed(), sizeNamePoints(size), bold};
}

QString writeBack(double v)
{
    return QString::number(R(v));
}

// Builds the title block of the first page and, later, the page furniture.
// Text box of a title element, header or foot signature aligned across the width.
TextItem alignedBox(const QString &name, const QString &text, const FontSpec &font, const QString &align,
                    QString &left, QString &top, double y, double pw, double customTopOffset = 0)
{
    TextItem t{name, {}, text, font, Align::Left, true};
    const double h = textHeight(font.points);
    const double tw = textWidth(text, font.points);
    const QString a = align.trimmed();
    if (a == u"自定义") {
        t.rect = QRectF(num(left), num(top) + customTopOffset, tw + 2, h);
        return t;
    }
    t.rect = QRectF(0, y, pw, h);
    if (a == u"居左") {
        left = QStringLiteral("0");
    } else if (a == u"居右") {
        t.align = Align::Right;
        left = writeBack(pw - (tw + 2));
    } else {
        t.align = Align::Center;
        left = QString::number(R(pw / 2) - R(tw / 2));
    }
    top = writeBack(y - customTopOffset);
    return t;
}

class Composer
{
public:
    Composer(const Input &in, PrintStyle &st, const Snap &snap) : m_in(in), m_st(st), m_snap(snap)
    {
        m_pw = num(st.pagewidth, 604);
    }

    // The title block; answers the band's content bottom. dryRows: the number
    // of particulars rows of the dry run (for the spread of delta).
    double buildTitle(int dryRows)
    {
        m_y = 0;
        m_bottom = 0;
        titleElement(QStringLiteral("dwmc"), m_st.dwmc, m_st.dwmc_align, m_st.dwmc_left, m_st.dwmc_top, m_st.dwmc_font,
                     m_st.dwmc_size, m_st.dwmc_bold);
        titleElement(QStringLiteral("dwmc1"), m_st.dwmc1, m_st.dwmc1_align, m_st.dwmc1_left, m_st.dwmc1_top, m_st.dwmc1_font,
                     m_st.dwmc1_size, m_st.dwmc1_bold);
        if (num(m_st.blmc_topline) != 0) {
            const double top = num(m_st.blmc_topline_top) != 0 ? num(m_st.blmc_topline_top) : m_y + 8;
            const double x = num(m_st.gdnr_left);
            m_title.lines.append({QStringLiteral("blmc_line"), {x, top}, {x + m_pw, top}, num(m_st.blmc_topline)});
            m_y += 16;
        }
        titleElement(QStringLiteral("blmc"), m_st.blmc, m_st.blmc_align, m_st.blmc_left, m_st.blmc_top, m_st.blmc_font,
                     m_st.blmc_size, m_st.blmc_bold);
        talkCount();
        if (num(m_st.gdnr_topline) != 0) {
            const double top = num(m_st.gdnr_topline_top) != 0 ? num(m_st.gdnr_topline_top) : m_y + 3;
            const double x = num(m_st.gdnr_left);
            m_title.lines.append({QStringLiteral("gdnr_line"), {x, top}, {x + m_pw, top}, num(m_st.gdnr_topline)});
            m_y += 8;
        }
        particulars(dryRows);
        return m_bottom;
    }

    int rows() const { return m_rows; }
    const Page &title() const { return m_title; }
    QStringList warnings() const { return m_warnings; }

private:
    void note(const QRectF &r) { m_bottom = std::max(m_bottom, r.bottom()); }

    void titleElement(const QString &name, const QString &text, const QString &align, QString &left, QString &top,
                      const QString &font, const QString &size, const QString &bold)
    {
        if (text.trimmed().isEmpty())
            return;
        const TextItem t = alignedBox(name, text.trimmed(), fontOf(font, size, flag(bold)), align, left, top, m_y, m_pw);
        top = writeBack(t.rect.top());
        m_y = t.rect.bottom();
        note(t.rect);
        m_title.texts.append(t);
    }

    void talkCount()
    {
        const QString style = m_st.thcs_style.trimmed();
        if (style == u"不显示")
            return;
        QString number = m_in.talkCount.trimmed();
        if (m_in.blankForm) {
            number = QStringLiteral("  ");
        } else if (style == u"中文数字[一]") {
            bool ok = false;
            const double v = number.toDouble(&ok);
            if (ok)
                number = numberToChinese(v);
        }
        const bool custom = m_st.thcs_align.trimmed() == u"自定义";
        if (custom)
            number = u' ' + number + u' ';
        const double pt = sizeNamePoints(m_st.thcs_size);
        const double h = textHeight(pt);
        const QString di = QStringLiteral("第"), ci = QStringLiteral("次");
        const double w1 = textWidth(di, pt) + 2, w2 = textWidth(number, pt) + 2, w3 = textWidth(ci, pt) + 2;
        const double total = w1 + 2 + w2 + 2 + w3;
        double x = 0, y = m_y;
        const QString a = m_st.thcs_align.trimmed();
        if (custom) {
            x = num(m_st.thcs_left);
            y = num(m_st.thcs_top);
        } else if (a == u"居中") {
            x = m_pw / 2 - textWidth(di + number + ci, pt) / 2 - 7;
        } else if (a == u"居左") {
            x = 0;
        } else {
            x = m_pw - total;
        }
        const bool wordsBold = flag(m_st.blmc_bold);
        const FontSpec words = fontOf(m_st.thcs_font, m_st.thcs_size, wordsBold);
        const FontSpec digits = fontOf(m_st.thcs_font, m_st.thcs_size, flag(m_st.thcs_bold));
        m_title.texts.append({QStringLiteral("thcs_1"), QRectF(x, y, w1, h), di, words, Align::Left, true});
        m_title.texts.append(
            {QStringLiteral("thcs_2"), QRectF(x + w1 + 2, y, w2, h), number, digits, Align::Center, true});
        m_title.texts.append(
            {QStringLiteral("thcs_3"), QRectF(x + w1 + 2 + w2 + 2, y, w3, h), ci, words, Align::Left, true});
        m_title.lines.append({QStringLiteral("thcsl_l1"), {x + w1 + 2, y + h}, {x + w1 + 2 + w2, y + h}, 1});
        m_st.thcs_left = writeBack(x);
        m_st.thcs_top = writeBack(y);
        m_y = y + h;
        note(QRectF(x, y, total, h));
    }

    struct Placed
    {
        int row;
        int labelIndex;  // index in m_title.texts, -1 without label
        int valueIndex;
        bool hasField;
        QString lineName;
    };

    void particulars(int dryRows)
    {
        QList<ParticularsItem> items;
        for (const QString &raw : m_in.particulars) {
            ParticularsItem item = parseParticularsItem(raw);
            if (!item.shown)
                continue;
            if (!item.valid)
                m_warnings << QStringLiteral("笔录基本信息项目缺少“-宽度”，按宽度0处理：") + raw;
            items.append(item);
        }
        const bool custom = m_st.gdnr_align.trimmed() == u"自定义";
        double x = 0, y = m_y;
        if (custom) {
            if (num(m_st.gdnr_left) != 0)
                x = num(m_st.gdnr_left);
            if (num(m_st.gdnr_top) != 0)
                y = num(m_st.gdnr_top);
        }
        m_st.gdnr_left = writeBack(x);
        m_st.gdnr_top = writeBack(y);
        const double rowLeft = num(m_st.gdnr_left);

        const int k = std::max(1, dryRows);
        const int delta = m_snap.delta;
        const int per = delta / k;
        const int rem = std::abs(delta % k);
        const int sign = delta < 0 ? -1 : 1;
        auto extra = [&](int row) { return per + (row < rem ? sign : 0); };
        m_rows = 1;

        if (items.isEmpty()) {
            if (y > 0 && m_snap.s > 0) {
                const double h = delta < 0 ? m_snap.s2 - y + 2 : delta + 2;
                m_title.texts.append({QStringLiteral("kbgdnr"), QRectF(0, y, m_pw, std::max(0.0, h)), {}, {}});
                y = m_snap.s2;
            }
            m_bottom = std::max(m_bottom, y);
            return;
        }

        const double ls = num(m_st.gdnr_linespace, 40);
        const double pt = sizeNamePoints(m_st.gdnr_size);
        const FontSpec labelFont = fontOf(m_st.gdnr_font, m_st.gdnr_size, flag(m_st.gdnr_bold));
        const FontSpec valueFont = fontOf(m_st.gdnr_font, m_st.gdnr_size, false);
        auto labelOf = [&](const ParticularsItem &item) {
            return relabel(item.labelFirst() ? item.label : item.trailing, m_st.kind);
        };
        auto labelWidth = [&](const QString &label) { return label.isEmpty() ? 0.0 : textWidth(label, pt) + 2; };

        QList<Placed> placed;
        for (int i = 0; i < items.size(); ++i) {
            const ParticularsItem &item = items[i];
            const int row = m_rows - 1;
            const double top = y + R(ls / 2) + extra(row);
            const QString label = labelOf(item);
            const double lw = labelWidth(label);
            const double vw = std::max(0.0, num(item.widthText, 0));
            const QString names = item.fieldNames().join(QString());
            const QString index = QString::number(i);

            TextItem labelBox{names + u'a' + index + QStringLiteral("_0"), {}, label, labelFont, Align::Left, true};
            TextItem valueBox{names + u'a' + index + QStringLiteral("_1"), {}, {}, valueFont, Align::Justify, true};
            if (!m_in.blankForm)
                valueBox.text = expandField(item.field, m_in.variables);
            const QChar a = item.alignment;
            valueBox.align = a == u'L'   ? Align::Left
                             : a == u'R' ? Align::Right
                             : a == u'C' ? Align::Center
                                         : (m_in.blankForm ? Align::Left : Align::Justify);
            // The value shrinks until it fits its box.
            while (valueBox.font.points > 1 && textWidth(valueBox.text, valueBox.font.points) > vw)
                valueBox.font.points -= 1;

            Placed p{row, -1, -1, !item.field.isEmpty(), names + QStringLiteral("l_l") + index};
            auto putLabel = [&] {
                if (label.isEmpty())
                    return;
                labelBox.rect = QRectF(x, top, lw, 26);
                x += lw;
                p.labelIndex = int(m_title.texts.size());
                m_title.texts.append(labelBox);
            };
            auto putValue = [&] {
                valueBox.rect = QRectF(x, top, vw, 26);
                x += vw;
                p.valueIndex = int(m_title.texts.size());
                m_title.texts.append(valueBox);
            };
            if (item.labelFirst()) {
                putLabel();
                putValue();
            } else {
                putValue();
                putLabel();
            }
            placed.append(p);

            // The rightmost box of the item reaches the right edge when the next
            // item does not fit on the row, or when this is the last item.
            const int rightmost = std::max(p.labelIndex, p.valueIndex);
            bool stretch = i + 1 == items.size();
            if (i + 1 < items.size()) {
                const ParticularsItem &next = items[i + 1];
                const double need = labelWidth(labelOf(next)) + std::max(0.0, num(next.widthText, 0));
                if (x + need > m_pw) {
                    stretch = true;
                    y += ls + extra(row);
                    ++m_rows;
                }
            }
            if (stretch) {
                QRectF &r = m_title.texts[rightmost].rect;
                r.setWidth(std::max(r.width(), m_pw - r.left()));
            }
            if (stretch && i + 1 < items.size())
                x = rowLeft;
        }

        // With automatic placement the last row ends 2 units below the ruled line.
        if (m_snap.s > 0) {
            const int lastRow = placed.back().row;
            double rowTop = 0;
            for (const Placed &p : placed)
                if (p.row == lastRow)
                    rowTop = m_title.texts[p.valueIndex].rect.top();
            const double dy = (m_snap.s + 2) - (rowTop + 26);
            for (const Placed &p : placed) {
                if (p.row != lastRow)
                    continue;
                for (int idx : {p.labelIndex, p.valueIndex})
                    if (idx >= 0)
                        m_title.texts[idx].rect.translate(0, dy);
            }
        }

        for (const Placed &p : placed) {
            const QRectF &v = m_title.texts[p.valueIndex].rect;
            note(v);
            if (p.labelIndex >= 0)
                note(m_title.texts[p.labelIndex].rect);
            const double lineY = v.bottom() - 3;
            if (p.hasField && lineY + num(m_st.gdnr_linespace, 40) <= kRuledPageHeight)
                m_title.lines.append({p.lineName, {v.left(), lineY}, {v.right(), lineY}, 1});
        }
    }

    const Input &m_in;
    PrintStyle &m_st;
    Snap m_snap;
    double m_pw = 604;
    double m_y = 0;
    double m_bottom = 0;
    int m_rows = 1;
    Page m_title;
    QStringList m_warnings;
};

QList<quint16> evenWeights(const QString &text, bool hanging)
{
    QList<quint16> w(text.size(), 0);
    for (qsizetype i = hanging ? 4 : 0; i + 1 < text.size(); ++i) {
        if (!text[i].isHighSurrogate())
            w[i] = 1;
    }
    return w;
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
    Result res;
    const QStringList bad = invalidNumericValues(style);
    if (!bad.isEmpty()) {
        res.error = QStringLiteral("打印样式中以下参数应为数字：") + bad.join(QStringLiteral("，"));
        return res;
    }
    const QList<int> &P = ruledLinePositions();
    const double pw = num(style.pagewidth, 604);

    Composer composer(input, style, snap);
    const double contentBottom = composer.buildTitle(snap.rows);
    res.particularsRows = composer.rows();
    res.warnings = composer.warnings();

    // Title band and the first page's lines.
    const double band = snap.s > 0 ? snap.s : contentBottom;
    res.titleBandHeight = band;
    int j0 = kLinesPerPage;
    for (int j = 0; j < P.size() - 1; ++j) {
        if (P[j] >= band - 0.5) {
            j0 = j;
            break;
        }
    }
    // Every ruled row below the title band holds a line of the body.
    const int n = std::max(0, kLinesPerPage - j0);
    style.gdnr_blsy_hs = QString::number(n + res.particularsRows);
    res.firstPageLines = n;

    // The body.
    const QString position = style.thnr_qm_wz.trimmed();
    linebreak::Settings settings = linebreak::settingsFromStyle(style, res.particularsRows);
    settings.signatureLines = input.signatureLines;
    settings.logFolder = input.programFolder;
    const int footRows = position == u"每页尾部" ? std::min<int>(int(input.signatureLines.size()), kLinesPerPage - 1) : 0;
    if (input.blankForm) {
        const int pages = std::max(1, input.blankPages);
        const int S = footRows;
        // As many blank lines as the pages hold: the first page below its
        // title band, the others whole, each less the signature rows. (With a
        // title band of one particulars row this is (pages - 1) x 22 + 22 -
        // rows - S x pages; counting the rows the band really takes keeps a
        // form of N pages on N pages.)
        const int firstPage = std::max(0, n - S);
        const int laterPage = std::max(1, kLinesPerPage - S);
        const int b = firstPage + (pages - 1) * laterPage;
        res.lines.metrics = settings.metrics;
        for (int i = 0; i < b; ++i)
            res.lines.content.append(linebreak::Line{QStringLiteral(" "), {}, false, false, linebreak::LineKind::Blank});
        if (footRows > 0)
            for (const QString &s : input.signatureLines)
                res.lines.foot.append(linebreak::Line{s, {}, false, false, linebreak::LineKind::Signature});
        res.lines.contentLines = std::max(0, b);
    } else {
        res.lines = linebreak::layoutContent(input.paragraphs, settings);
    }

    // Page model.
    PageModel &m = res.model;
    m.marginsMm = QMarginsF(num(style.leftmargin) * 10, num(style.topmargin) * 10, num(style.rightmargin) * 10,
                            num(style.bottommargin) * 10);
    m.pageWidth = pw;
    m.ruledPositions = P;
    m.title = style.blmc;
    const QString gs = style.thnr_gs.trimmed();
    m.ruling = gs == u"空白" ? Ruling::None : gs == u"带虚线" ? Ruling::Dashed : Ruling::Solid;
    if (m.ruling != Ruling::None && !input.programFolder.isEmpty()) {
        const QString picture = QDir(input.programFolder)
                                    .filePath(m.ruling == Ruling::Dashed ? QStringLiteral("sys/xx.jpg")
                                                                         : QStringLiteral("sys/sx.jpg"));
        if (QFileInfo::exists(picture)) {
            m.backgroundImage = picture;
            m.background = QImage(picture);
        }
    }

    const FontSpec bodyFont = fontOf(style.thnr_font, style.thnr_size, style.thnr_bold.trimmed() != u"0");
    const int cap1 = std::max(0, std::min(n, kLinesPerPage - j0 - footRows));
    const int capN = std::max(1, kLinesPerPage - footRows);
    Page first = composer.title();
    first.number = 1;
    first.ruledFrom = std::min(j0, kLinesPerPage);
    m.pages.append(first);
    int row = j0;
    int used = 0;
    for (const linebreak::Line &l : std::as_const(res.lines.content)) {
        const int cap = m.pages.size() == 1 ? cap1 : capN;
        if (used >= cap) {
            Page next;
            next.number = int(m.pages.size()) + 1;
            m.pages.append(next);
            row = 0;
            used = 0;
        }
        BodyLine b;
        b.row = QRectF(0, P[row], pw, P[row + 1] - P[row]);
        b.text = l.text;
        b.font = bodyFont;
        if (l.filled()) {
            b.weights = l.fillers;
            b.justify = true;
        } else if (l.broken) {
            b.weights = evenWeights(l.text, l.hanging);
            b.justify = true;
        }
        m.pages.last().body.append(b);
        ++row;
        ++used;
    }

    // Page foot.
    const int S = footRows;
    const double footTop = P[kLinesPerPage - S];
    if (S > 0) {
        style.footer_blqm_top = QString::number(S * 40 + 20);
        style.footer_ym_top = QString::number(S * 40 + 20);
    }
    const int total = int(m.pages.size());
    for (Page &page : m.pages) {
        const int number = page.number;
        // Signature lines of every page in the last ruled rows.
        for (int i = 0; i < S && i < res.lines.foot.size(); ++i) {
            const int r = kLinesPerPage - S + i;
            page.body.append(BodyLine{QRectF(0, P[r], pw, P[r + 1] - P[r]), res.lines.foot[i].text, {}, false, bodyFont});
        }
        if (S > 0) {
            const double y = footTop + S * 40 + 7;
            const double x = num(style.gdnr_left);
            page.lines.append({QStringLiteral("footer_line"), {x, y}, {x + pw, y}, 2});
        }

        // Page header.
        if (!style.header.trimmed().isEmpty()) {
            const FontSpec f = fontOf(style.header_font, style.header_size, flag(style.header_bold));
            const double h = textHeight(f.points);
            if (number > 1) {
                page.texts.append(alignedBox(QStringLiteral("header1"), style.header.trimmed(), f, style.header_align,
                                             style.header_left, style.header_top, -h - 5, pw));
            } else if (flag(style.header_syxs)) {
                TextItem t = alignedBox(QStringLiteral("title_header1"), style.header.trimmed(), f, style.header_align,
                                        style.header_left, style.header_top, -h - 8, pw);
                const double ly = t.rect.bottom() + 2;
                const double x = num(style.gdnr_left);
                page.texts.append(t);
                page.lines.append({QStringLiteral("title_header1_line"), {x, ly}, {x + pw, ly}, 3});
            }
        }

        // Foot signature.
        if (!style.footer_blqmmc.trimmed().isEmpty()) {
            const FontSpec f = fontOf(style.footer_blqm_font, style.footer_blqm_size, flag(style.footer_blqm_bold));
            const double top = S > 0 ? footTop + num(style.footer_blqm_top) : footTop + 15;
            page.texts.append(alignedBox(QStringLiteral("footer_qm1"), style.footer_blqmmc.trimmed(), f,
                                         style.footer_blqm_align, style.footer_blqm_left, style.footer_blqm_top, top,
                                         pw, footTop));
        }

        // Page numbers.
        const QString gsCode = style.footer_ym_gs.trimmed();
        if (gsCode == u"3" || gsCode == u"1" || gsCode == u"2") {
            const FontSpec f = fontOf(style.footer_ym_font, style.footer_ym_size, flag(style.footer_ym_bold));
            const double h = textHeight(f.points);
            const double wordW = textWidth(QStringLiteral("第"), f.points) + 2;
            struct Part
            {
                QString name, text;
                bool number;
            };
            QList<Part> parts;
            const QString pageNo = input.blankForm ? QString() : QString::number(number);
            const QString pageCount = input.blankForm ? QString() : QString::number(total);
            if (gsCode != u"2")
                parts << Part{QStringLiteral("footer_ym_1"), QStringLiteral(" 第"), false}
                      << Part{QStringLiteral("curpage"), pageNo, true}
                      << Part{QStringLiteral("footer_ym_2_"), QStringLiteral("页"), false};
            if (gsCode != u"1")
                parts << Part{QStringLiteral("footer_ym_3"), QStringLiteral(" 共"), false}
                      << Part{QStringLiteral("tolpage"), pageCount, true}
                      << Part{QStringLiteral("footer_ym_4"), QStringLiteral("页"), false};
            double width = 0;
            for (const Part &p : parts)
                width += p.number ? 32 : wordW;
            const QString where = style.footer_ym_wz.trimmed();
            double x = pw - width;
            double topRel = 15;
            if (where == u"自定义" || S > 0) {
                if (num(style.footer_ym_top) != 0)
                    topRel = num(style.footer_ym_top);
                if (num(style.footer_ym_left) != 0)
                    x = num(style.footer_ym_left);
            } else if (where == u"右上角") {
                topRel = -915;
            }
            style.footer_ym_left = QString::number(R(x));
            style.footer_ym_top = QString::number(R(topRel));
            const double y = footTop + topRel;
            int underline = 0;
            for (const Part &p : parts) {
                const double w = p.number ? 32 : wordW;
                page.texts.append({p.name, QRectF(x, y, w, h), p.text, f, p.number ? Align::Center : Align::Left, true});
                if (p.number) {
                    page.lines.append({underline++ == 0 ? QStringLiteral("footer_ym_l") : QStringLiteral("footer_ym_2"),
                                       {x, y + h},
                                       {x + w, y + h},
                                       1});
                }
                x += w;
            }
        }
    }
    res.ok = true;
    return res;
}

Result composePagesAuto(const Input &input, PrintStyle &style)
{
    // Dry run on a copy: the height of the title band and the particulars rows.
    PrintStyle dry = style;
    Composer composer(input, dry, Snap{});
    const double t = composer.buildTitle(1);
    const int rows = composer.rows();
    Snap snap;
    const QList<int> &P = ruledLinePositions();
    for (int i = 0; i < P.size(); ++i) {
        if (std::abs(P[i] - t) < 20 && P[i] > 0) {
            snap.delta = R(P[i] - t);
            snap.s = P[i];
            snap.s2 = i + 1 < P.size() ? P[i + 1] : 0;
            break;
        }
    }
    snap.rows = rows;
    return composePages(input, style, snap);
}

Result compose(const Input &input, PrintStyle &style)
{
    if (style.gdnr_align.trimmed() == u"自定义")
        return composePages(input, style, Snap{});
    return composePagesAuto(input, style);
}

} // namespace pagecompose
