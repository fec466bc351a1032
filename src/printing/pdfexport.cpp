// PDF export: the pages of the model are laid out by the painting routine onto
// a canvas that writes PDF content directly (one text object per page, glyphs
// as two-byte codes, justified lines as one TJ array), and each page goes to
// disk as soon as it is made.

#include "printing/facechain.h"
#include "printing/glyphfit.h"
#include "printing/pagecanvas.h"
#include "printing/pagepainter.h"
#include "printing/pdffile.h"
#include "printing/pdffont.h"
#include "printing/pdfresources.h"
#include "printing/srgbprofile.h"
#include "printing/taskpool.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QTransform>

#include <algorithm>
#include <array>
#include <deque>
#include <future>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Printing {

namespace {

using Pdf::appendNumber;
using Pdf::FontSet;
using Pdf::PdfFile;
using Pdf::PdfFont;
using Pdf::PictureSet;

// 96 report units make 72 points, so a length of 16 units is written as 12 points.
constexpr double kPointsPerUnit = 72.0 / 96.0;
constexpr double kPointsPerMm = 72.0 / 25.4;

// A page's content as the canvas leaves it: bytes, and between them the
// outlines of thickened glyphs, which are stroked on the pool's threads
// while the pages are laid out.
struct PageContent
{
    struct Outline
    {
        QByteArray before; // the content up to the outline
        std::shared_future<QPainterPath> stroke;
        QPointF origin;
    };
    std::vector<Outline> outlines;
    QByteArray tail;
};

// Appends the outline, moved to origin, as a filled PDF path.
void appendFilledPath(Pdf::ContentBuffer &out, const QPainterPath &outline, QPointF origin)
{
    auto appendPoint = [&out](double x, double y) {
        Pdf::appendNumber(out, x);
        out += ' ';
        Pdf::appendNumber(out, y);
    };
    const QPainterPath path = QTransform::fromTranslate(origin.x(), origin.y()).map(outline);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::CurveToDataElement)
            continue; // written with its curve
        appendPoint(e.x, e.y);
        if (e.type == QPainterPath::MoveToElement) {
            out += " m ";
        } else if (e.type == QPainterPath::LineToElement) {
            out += " l ";
        } else if (i + 2 < path.elementCount()) { // curve: two control points follow
            for (int k = 1; k <= 2; ++k) {
                out += ' ';
                const QPainterPath::Element c = path.elementAt(i + k);
                appendPoint(c.x, c.y);
            }
            out += " c ";
        }
    }
    out += "f\n";
}

// Puts the page together (waiting for its outlines) and compresses it.
PdfFile::Packed packContent(const PageContent &page)
{
    if (page.outlines.empty())
        return PdfFile::pack(page.tail, PdfFile::Packing::Fast);
    Pdf::ContentBuffer whole;
    whole.reserve(page.tail.size() + qsizetype(page.outlines.size()) * 8 * 1024);
    for (const PageContent::Outline &o : page.outlines) {
        whole += o.before;
        appendFilledPath(whole, o.stroke.get(), o.origin);
    }
    whole += page.tail;
    return PdfFile::pack(whole.view(), PdfFile::Packing::Fast);
}

// Writes the content stream of one page.
class PdfCanvas final : public PageCanvas
{
public:
    PdfCanvas(PdfFile &file, FontSet &fonts, PictureSet &pictures, Pdf::TaskPool &pool, bool shareRuling)
        : m_file(file), m_fonts(fonts), m_pictures(pictures), m_pool(pool), m_shareRuling(shareRuling)
    {
    }

    // "/Rl1 7 0 R" for the XObject resources once the ruling form is written.
    QByteArray formEntries() const
    {
        // Empty until a page has used the form, so writePdf() asks for it after the last page.
        return m_rulingForm == 0 ? QByteArray() : "/Rl1 " + QByteArray::number(m_rulingForm) + " 0 R ";
    }

    void beginPage(const PageModel &model)
    {
        m_page = std::make_shared<PageContent>();
        m_out.clear();
        m_out.reserve(16 * 1024);
        m_inText = false;
        m_textFont = nullptr;
        m_textSize = -1;
        m_renderMode = kFilled;
        m_outlined.clear();
        m_missing.clear();
        m_run = Run{};
        m_tz = 100;
        m_lineWidth = -1;
        m_flatCap = -1;
        m_dashed = false;
        // Report units, y downwards, from the corner of the printable area.
        const double paperHeight = model.paperMm.height() * kPointsPerMm;
        appendNumber(m_out, kPointsPerUnit);
        m_out += " 0 0 ";
        appendNumber(m_out, -kPointsPerUnit);
        m_out += ' ';
        appendNumber(m_out, model.marginsMm.left() * kPointsPerMm);
        m_out += ' ';
        appendNumber(m_out, paperHeight - model.marginsMm.top() * kPointsPerMm);
        m_out += " cm 1 j\n";
    }

    void finishPage() { endText(); }
    // The page has thickened glyphs, whose strokes may not be made yet.
    bool hasOutlines() const { return !m_page->outlines.empty(); }
    // The page's content when it has none, valid until the next page.
    QByteArrayView bytes() const { return m_out.view(); }
    // The page's content, to be put together by packContent().
    std::shared_ptr<PageContent> takePage()
    {
        m_page->tail = m_out.view().toByteArray();
        std::shared_ptr<PageContent> page = std::move(m_page);
        m_page.reset();
        return page;
    }

    // The ruled lines of every page are one form object (written with the
    // first page); a page whose lines start further down clips the form
    // between the last line it leaves out and the first it shows.
    bool drawSharedRuling(const PageModel &model, int ruledFrom) override
    {
        // False means nothing has been written and the lines still have to be drawn one by one.
        if (!m_shareRuling)
            return false;
        const QList<int> &y = model.ruledPositions;
        // Entry 0 is never drawn as a ruled line; writeRulingForm() starts at 1 as well.
        const qsizetype first = std::max(1, ruledFrom);
        if (first >= y.size())
            return true; // no ruled line on this page
        double clipTop = 0;
        if (first > 1) {
            // With positions 0, 30, 60, 90 and ruledFrom 2, above is 30 and below is 60, so the
            // clip starts at 45 and the line at 30 disappears. Taking the largest and the
            // smallest, not just the two neighbours, proves that one cut separates all hidden
            // lines from all shown ones.
            const int above = *std::max_element(y.begin() + 1, y.begin() + first);
            const int below = *std::min_element(y.begin() + first, y.end());
            if (above >= below)
                return false; // lines out of order: no clean cut
            clipTop = (above + below) / 2.0;
        }
        // Path, clip and Do operators may not stand inside a text object. Closing it here also
        // keeps the ET out of the form, as drawLine() calls endText() while the form's content is
        // being collected.
        endText();
        if (m_rulingForm == 0)
            writeRulingForm(model);
        const QRectF paper = paperRect(model);
        if (first > 1) {
            // The q and Q pair confines the clip to this one call; without it everything drawn
            // later on the page would be cut too.
            m_out += "q ";
            appendRect(QRectF(paper.left(), clipTop, paper.width(), paper.bottom() - clipTop));
            m_out += " re W n /Rl1 Do Q\n";
        } else {
            // Do saves and restores the graphics state around a form by itself, so the remembered
            // line settings of the page stay true.
            m_out += "/Rl1 Do\n";
        }
        return true;
    }

    void fillWhite(const QRectF &r) override
    {
        endText();
        // Black is put back at once, because text and glyph outlines are filled without setting a
        // colour.
        m_out += "1 g ";
        appendRect(r);
        m_out += " re f 0 g\n";
    }

    // Writes a setting when it differs from the one remembered. This works as long as the members
    // mirror the state of the stream, so code that writes w, J or d elsewhere must update them
    // too.
    void drawLine(QPointF from, QPointF to, double width, bool dashed, bool flatCap) override
    {
        endText();
        if (width != m_lineWidth) {
            appendNumber(m_out, width);
            m_out += " w ";
            m_lineWidth = width;
        }
        // m_flatCap is an int so that -1 can mean not yet known. The square cap (2 J) extends the
        // line by half its width at both ends.
        if (int(flatCap) != m_flatCap) {
            m_out += flatCap ? "0 J " : "2 J ";
            m_flatCap = flatCap;
        }
        // The dash lengths follow the pen width, so a dashed line of another width needs a new
        // pattern even when the previous one was dashed too. A width of 0.8 gives [4.8 3.2].
        if (dashed != m_dashed || (dashed && width != m_dashWidth)) {
            if (dashed) { // six on, four off, in pen widths
                m_out += '[';
                appendNumber(m_out, 6 * width);
                m_out += ' ';
                appendNumber(m_out, 4 * width);
                m_out += "] 0 d ";
            } else {
                m_out += "[] 0 d ";
            }
            m_dashed = dashed;
            m_dashWidth = width;
        }
        appendPoint(from);
        m_out += " m ";
        appendPoint(to);
        m_out += " l S\n";
    }

    void drawPicture(const QImage &picture, const QRectF &target, const QRectF &clip) override
    {
        // Asked before anything is written, so a picture without a resource leaves the page
        // content untouched.
        const QByteArray name = m_pictures.resource(picture);
        if (name.isEmpty())
            return;
        endText();
        m_out += "q ";
        if (!clip.isEmpty()) {
            appendRect(clip);
            m_out += " re W n ";
        }
        // PDF draws an image into the unit square with its top at y = 1. The negative height
        // undoes the page's flip: a target at (10, 20) sized 100 by 50 gives 100 0 0 -50 10 70,
        // which puts the top of the image at 70 - 50 = 20.
        appendNumber(m_out, target.width());
        m_out += " 0 0 ";
        appendNumber(m_out, -target.height());
        m_out += ' ';
        appendPoint(target.bottomLeft());
        m_out += " cm /";
        m_out += name;
        m_out += " Do Q\n";
    }

    void setFont(const FontSpec &spec) override
    {
        if (m_chain && spec == m_spec)
            return;
        m_spec = spec;
        m_size = std::max(0.5, spec.points) * 96.0 / 72.0;
        m_chain = &m_fonts.chain(spec);
        m_bold = spec.bold;
        std::unique_ptr<KnownGlyphs> &known = m_knownGlyphs[m_chain];
        if (!known)
            known = std::make_unique<KnownGlyphs>();
        m_known = known.get();
    }

    // Without a readable typeface 0.12 em stands in, so layout can run on until writePdf() reports
    // the failure.
    double descent() override { return m_chain->isEmpty() ? 0.12 * m_size : m_chain->first()->descent() * m_size; }

    // Glyphs of one typeface and scale go in one TJ array, each moved to its
    // cell's place; a glyph whose code copies as another character gets its
    // own characters as a marked span, and a character that no typeface has
    // is drawn as a frame around an invisible blank that copies as it.
    void drawCells(double baseline, QStringView text, const QList<double> &cellLeft) override
    {
        if (m_chain->isEmpty())
            return; // no typeface can be read: writePdf() fails
        beginText();
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t c = text[i].unicode();
            const double left = cellLeft.value(i);
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            }
            if (c == u'\t')
                c = u' ';
            if (c < 0x20)
                continue;
            const Known &known = glyphFor(c);
            const Found &g = known.found;
            if (!g.font) {
                endRun();
                drawMissing(c, left, baseline);
                noteMissing(c);
                continue;
            }
            const GlyphFit::Fit fit = GlyphFit::fit(c, g.advance * m_size, m_size);
            const double x = left + fit.offset;
            const bool ownText = known.ownText;
            if (ownText) {
                endRun();
                m_out += "/Span <</ActualText ";
                m_out += Pdf::textString(QString::fromUcs4(&c, 1));
                m_out += ">> BDC ";
            }
            placeGlyph(g, known.advanceAsWritten, x, baseline, fit.scale);
            if (ownText) {
                endRun();
                m_out += "EMC\n";
            }
        }
        endRun();
        drawOutlined();
    }

    void setPlace(int page, int line, const QString &text) override
    {
        m_place = UnprintableChar{0, page, line, line == 0 ? text : QString()};
    }
    void collectUnprintable(QList<UnprintableChar> *out) { m_unprintable = out; }

private:
    void noteMissing(char32_t c)
    {
        if (!m_unprintable)
            return;
        UnprintableChar u = m_place;
        u.c = c;
        const bool known = std::any_of(m_unprintable->cbegin(), m_unprintable->cend(), [&](const UnprintableChar &k) {
            return k.c == u.c && k.page == u.page && k.line == u.line && k.place == u.place;
        });
        if (!known)
            m_unprintable->append(u);
    }

    // The paper in the page's report units (origin at the printable corner).
    static QRectF paperRect(const PageModel &model)
    {
        constexpr double unitsPerMm = 96.0 / 25.4;
        // The margins make the corner negative: a left margin of 25.4 mm puts the paper's edge at
        // x = -96.
        return QRectF(-model.marginsMm.left() * unitsPerMm, -model.marginsMm.top() * unitsPerMm,
                      model.paperMm.width() * unitsPerMm, model.paperMm.height() * unitsPerMm);
    }

    void writeRulingForm(const PageModel &model)
    {
        // The form is drawn in the state of the page at the call; every
        // setting it needs is written.
        Pdf::ContentBuffer pageOut;
        std::swap(pageOut, m_out);
        const double lineWidth = m_lineWidth, dashWidth = m_dashWidth;
        const int flatCap = m_flatCap;
        const bool dashed = m_dashed;
        m_lineWidth = -1;
        m_flatCap = -1;
        m_dashed = true;
        m_dashWidth = -1;
        const bool dash = model.ruling == Ruling::Dashed;
        for (qsizetype i = 1; i < model.ruledPositions.size(); ++i) {
            const double y = model.ruledPositions[i];
            drawLine(QPointF(0, y), QPointF(model.pageWidth, y), 0.8, dash, false);
        }
        m_lineWidth = lineWidth;
        m_dashWidth = dashWidth;
        m_flatCap = flatCap;
        m_dashed = dashed;
        std::swap(m_out, pageOut);

        const QRectF paper = paperRect(model);
        QByteArray entries = "/Type /XObject /Subtype /Form /BBox [";
        appendNumber(entries, paper.left());
        entries += ' ';
        appendNumber(entries, paper.top());
        entries += ' ';
        appendNumber(entries, paper.right());
        entries += ' ';
        appendNumber(entries, paper.bottom());
        entries += "] /Resources <<>>";
        m_rulingForm = m_file.reserve();
        m_file.writeStream(m_rulingForm, entries, pageOut.view());
    }

    static constexpr int kFilled = 0, kInvisible = 3; // text render modes

    struct Found
    {
        PdfFont *font = nullptr;
        quint16 code = 0;
        double advance = 1; // em
    };

    struct Outlined
    {
        PdfFont *font = nullptr;
        quint16 code = 0;
        QPointF origin;
        double scale = 1;
    };

    // The stroke around a glyph, made once per glyph, scale and size on a
    // thread of the pool (the glyph's outline is read here: the typeface
    // belongs to this thread).
    std::shared_future<QPainterPath> boldOutline(const Outlined &o)
    {
        const QString key = QString::number(quintptr(o.font), 16) + u'|' + QString::number(o.code) + u'|' +
                            QString::number(o.scale, 'g', 12) + u'|' + QString::number(m_size, 'g', 12);
        auto it = m_boldOutlines.find(key);
        if (it == m_boldOutlines.end()) {
            const double scale = o.scale, em = m_size;
            it = m_boldOutlines.insert(key, m_pool.run([glyph = o.font->outline(o.code), scale, em] {
                return syntheticBoldOutline(glyph, scale, em);
            }));
        }
        return *it;
    }

    // The open TJ array: its typeface and scale, and where the reader's pen
    // stands after its last glyph.
    struct Run
    {
        PdfFont *font = nullptr;
        double scale = 1;
        double pen = 0;
        bool inString = false;
        // Of the whole run (the size cannot change within one): the scale and
        // size as written, and the pen's move for a thousandth of the em.
        double tz = 100;
        double size = 0;
        double perThousandth = 0;
    };

    // A number as the reader takes it from the file (three decimals).
    static double asWritten(double v) { return double(Pdf::roundHalfAway(v * 1000)) / 1000; }

    // advance: the glyph's advance in em as written in the font's widths.
    void placeGlyph(const Found &g, double advance, double x, double baseline, double scale)
    {
        if (m_run.font != g.font || m_run.scale != scale) {
            endRun();
            selectFont(g.font);
            const double tz = asWritten(scale * 100);
            if (tz != m_tz) {
                appendNumber(m_out, tz);
                m_out += " Tz ";
                m_tz = tz;
            }
            m_out += "1 0 0 -1 ";
            appendNumber(m_out, x);
            m_out += ' ';
            appendNumber(m_out, baseline);
            m_out += " Tm [<";
            m_run = Run{g.font, scale, asWritten(x), true};
            m_run.tz = tz;
            m_run.size = asWritten(m_size);
            m_run.perThousandth = m_run.size * tz / 100;
        } else {
            // The pen is moved as the reader moves it: by the numbers as
            // written, so that no error adds up along the line.
            // Drift below a twentieth of a thousandth of the em is left to
            // add up until it is worth a number.
            const double adjust = asWritten(-(x - m_run.pen) * 1000 / m_run.perThousandth);
            if (std::abs(adjust) >= 0.05) {
                m_out += m_run.inString ? "> " : " ";
                appendNumber(m_out, adjust);
                m_out += " <";
                m_run.pen -= adjust / 1000 * m_run.size * m_run.tz / 100;
            } else if (!m_run.inString) {
                m_out += '<';
            }
            m_run.inString = true;
        }
        Pdf::appendHex4(m_out, g.code);
        if (m_bold && !g.font->isBoldFace())
            m_outlined.append({g.font, g.code, QPointF(x, baseline), scale});
        m_run.pen += advance * m_run.size * m_run.tz / 100;
    }

    void endRun()
    {
        if (!m_run.font)
            return;
        m_out += m_run.inString ? "> ] TJ\n" : "] TJ\n";
        m_run = Run{};
    }

    // A frame in the character's cells and, for the text layer, an
    // invisible blank that copies as the character.
    void drawMissing(char32_t c, double left, double baseline)
    {
        PdfFont::Glyph blank;
        if (m_chain->first()->glyph(u' ', &blank)) {
            selectFont(m_chain->first());
            m_out += "/Span <</ActualText ";
            m_out += Pdf::textString(QString::fromUcs4(&c, 1));
            m_out += ">> BDC 3 Tr 1 0 0 -1 ";
            appendNumber(m_out, left);
            m_out += ' ';
            appendNumber(m_out, baseline);
            m_out += " Tm <";
            Pdf::appendHex4(m_out, blank.code);
            m_out += "> Tj EMC\n";
            m_renderMode = kInvisible;
        }
        m_missing.append(GlyphFit::missingFrame(c, left, baseline, m_size));
    }

    void drawFrames()
    {
        if (m_missing.isEmpty())
            return;
        endText();
        m_out += "q 0 j ";
        appendNumber(m_out, GlyphFit::frameWidth(m_size));
        m_out += " w ";
        for (const QRectF &r : std::as_const(m_missing)) {
            appendRect(r);
            m_out += " re ";
        }
        m_out += "S Q\n";
        m_missing.clear();
    }

    // Bold asked of a face without a bold face: over each glyph (which stays
    // searchable text) the outline of its stroke is filled, made here as on
    // screen and for the printer rather than stroked by each reader, some of
    // which stroke such outlines with spikes and pieces missing.
    void drawOutlined()
    {
        drawFrames();
        if (m_outlined.isEmpty())
            return;
        endText();
        for (const Outlined &o : std::as_const(m_outlined)) {
            m_page->outlines.push_back(PageContent::Outline{m_out.view().toByteArray(), boldOutline(o), o.origin});
            m_out.clear();
        }
        m_outlined.clear();
    }

    // A character's glyph in a chain and whether its code copies as another
    // character: neither changes once asked (a code copies as the first
    // character drawn with it), so each is asked of the typefaces once.
    struct Known
    {
        Found found;
        double advanceAsWritten = 0; // em, to the thousandth
        bool asked = false;
        bool ownText = false;
    };
    class KnownGlyphs
    {
    public:
        Known &operator[](char32_t c)
        {
            if (c > 0xffff)
                return m_astral[c];
            std::unique_ptr<Block> &block = m_blocks[c >> 8];
            if (!block)
                block = std::make_unique<Block>();
            return (*block)[c & 0xff];
        }

    private:
        using Block = std::array<Known, 256>;
        std::array<std::unique_ptr<Block>, 256> m_blocks; // the basic plane, in blocks of 256
        std::unordered_map<char32_t, Known> m_astral;
    };

    const Known &glyphFor(char32_t c)
    {
        Known &k = (*m_known)[c];
        if (!k.asked) {
            k.found = find(c);
            k.ownText = k.found.font && !k.found.font->copiesAs(k.found.code, c);
            k.advanceAsWritten = asWritten(k.found.advance * 1000) / 1000;
            k.asked = true;
        }
        return k;
    }

    // The first typeface of the chain with the character; no typeface when
    // none has it.
    Found find(char32_t c)
    {
        Found f;
        if (m_chain->isEmpty())
            return f;
        PdfFont::Glyph g;
        for (qsizetype i = 0; PdfFont *font = m_chain->at(i); ++i) {
            if (font->glyph(c, &g)) {
                f.font = font;
                f.code = g.code;
                f.advance = g.advance;
                return f;
            }
        }
        return f;
    }

    void selectFont(PdfFont *font)
    {
        if (font != m_textFont || m_size != m_textSize) {
            m_out += '/';
            m_out += m_fonts.resource(font);
            m_out += ' ';
            appendNumber(m_out, m_size);
            m_out += " Tf ";
            m_textFont = font;
            m_textSize = m_size;
        }
        if (m_renderMode != kFilled) {
            m_out += "0 Tr ";
            m_renderMode = kFilled;
        }
    }

    void beginText()
    {
        if (!m_inText) {
            m_out += "BT\n"; // font and render mode carry over from the last text object
            m_inText = true;
        }
    }

    // Does nothing when no text object is open, so drawing methods can call it freely before their
    // own operators.
    void endText()
    {
        if (m_inText) {
            m_out += "ET\n";
            m_inText = false;
        }
    }

    void appendPoint(QPointF p)
    {
        appendNumber(m_out, p.x());
        m_out += ' ';
        appendNumber(m_out, p.y());
    }

    void appendRect(const QRectF &r)
    {
        // With y running downwards, the top-left corner and a positive height cover the rectangle
        // as Qt means it.
        appendPoint(r.topLeft());
        m_out += ' ';
        appendNumber(m_out, r.width());
        m_out += ' ';
        appendNumber(m_out, r.height());
    }

    PdfFile &m_file;
    FontSet &m_fonts;
    PictureSet &m_pictures;
    Pdf::TaskPool &m_pool;
    std::shared_ptr<PageContent> m_page;
    Pdf::ContentBuffer m_out;
    bool m_shareRuling = true;
    int m_rulingForm = 0; // object number of the form of the ruled lines
    FontSpec m_spec;
    Pdf::FontChain *m_chain = nullptr;
    std::unordered_map<const Pdf::FontChain *, std::unique_ptr<KnownGlyphs>> m_knownGlyphs;
    KnownGlyphs *m_known = nullptr; // of m_chain
    double m_size = 16;
    bool m_bold = false;
    bool m_inText = false;
    PdfFont *m_textFont = nullptr;
    double m_textSize = -1;
    int m_renderMode = kFilled;
    QList<Outlined> m_outlined; // glyphs of the current text to draw as paths
    QList<QRectF> m_missing;    // frames of characters no typeface has
    QHash<QString, std::shared_future<QPainterPath>> m_boldOutlines;
    UnprintableChar m_place;
    QList<UnprintableChar> *m_unprintable = nullptr;
    Run m_run;
    double m_tz = 100; // horizontal scaling in force, percent
    double m_lineWidth = -1;
    int m_flatCap = -1;
    bool m_dashed = false;
    double m_dashWidth = 0;
};

// The objects of the pages in the order laid out. Each page is put together
// and compressed on the pool while the next ones are laid out: one with
// thickened glyphs, or a large one, by a job of its own, the others a few
// pages to a job (handing over one small page would cost about as much as
// compressing it). A page is written a fixed number of pages later, so that
// the file is the same however fast the threads are.
class PageQueue
{
public:
    PageQueue(PdfFile &file, Pdf::TaskPool &pool, QByteArray pageHead)
        : m_file(file), m_pool(pool), m_pageHead(std::move(pageHead))
    {
    }

    void add(PdfCanvas &canvas)
    {
        Pending p;
        p.content = m_file.reserve();
        p.page = m_file.reserve();
        m_kids += QByteArray::number(p.page) + " 0 R ";
        const bool own = canvas.hasOutlines() || canvas.bytes().size() >= kOwnJobSize;
        if (own)
            post(m_open);
        std::shared_ptr<Batch> &batch = own ? p.batch : m_open;
        if (!batch)
            batch = std::make_shared<Batch>();
        p.batch = batch;
        p.index = batch->pages.size();
        batch->bytes += canvas.bytes().size();
        batch->pages.push_back(canvas.takePage());
        if (own || batch->pages.size() >= kBatchPages || batch->bytes >= kOwnJobSize)
            post(batch);
        m_pending.push_back(std::move(p));
        if (m_pending.size() > kPagesAhead)
            writeOldest();
    }
    // Gives the pages not yet given to the pool.
    void flush() { post(m_open); }
    void writeAll()
    {
        flush();
        while (!m_pending.empty())
            writeOldest();
    }
    // "12 0 R 14 0 R ..." for the pages tree.
    const QByteArray &kids() const { return m_kids; }

private:
    static constexpr size_t kPagesAhead = 16;
    static constexpr size_t kBatchPages = 8;
    static constexpr qsizetype kOwnJobSize = 64 * 1024;

    struct Batch
    {
        std::vector<std::shared_ptr<PageContent>> pages;
        qsizetype bytes = 0;
        std::shared_future<std::vector<PdfFile::Packed>> packed; // valid once given to the pool
    };
    struct Pending
    {
        int content = 0;
        int page = 0;
        std::shared_ptr<Batch> batch;
        size_t index = 0; // in the batch
    };

    // Gives the batch to the pool; the open batch is closed.
    void post(std::shared_ptr<Batch> batch)
    {
        if (!batch || batch->packed.valid())
            return;
        if (batch == m_open)
            m_open.reset();
        // The job holds the pages, not the batch: the batch holds the job's
        // result, and a job holding the batch would keep both alive for good.
        batch->packed = m_pool.run([pages = batch->pages] {
            std::vector<PdfFile::Packed> out;
            for (const std::shared_ptr<PageContent> &page : pages)
                out.push_back(packContent(*page));
            return out;
        });
    }

    void writeOldest()
    {
        Pending &p = m_pending.front();
        post(p.batch); // the open batch, when the page is in it
        m_file.writeStream(p.content, {}, p.batch->packed.get()[p.index]);
        m_file.writeObject(p.page, m_pageHead + QByteArray::number(p.content) + " 0 R>>");
        m_pending.pop_front();
    }

    PdfFile &m_file;
    Pdf::TaskPool &m_pool;
    QByteArray m_pageHead;
    std::deque<Pending> m_pending;
    std::shared_ptr<Batch> m_open; // plain pages not yet given to the pool
    QByteArray m_kids;
};

// The offset from UTC of a time, as "+08'00'" (PDF) or "+08:00" (XMP).
QByteArray utcOffset(const QDateTime &t, const char *separator, const char *end)
{
    const int offset = t.offsetFromUtc() / 60;
    QByteArray out(1, offset >= 0 ? '+' : '-');
    out += QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') + separator;
    out += QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0') + end;
    return out;
}

QByteArray pdfDate(const QDateTime &t)
{
    return "(D:" + t.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + utcOffset(t, "'", "'") + ')';
}

QByteArray xmpDate(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() + utcOffset(t, ":", "");
}

QByteArray xmlText(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The document's XMP metadata: PDF/A-2b, and the same title, author,
// dates, creator and producer as the document information.
QByteArray xmpMetadata(const QString &title, const QString &author, const QString &creator, const QDateTime &now)
{
    const QByteArray date = xmpDate(now);
    QByteArray x = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                   "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                   "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
                   "<pdfaid:part>2</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"
                   "</rdf:Description>\n"
                   "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                   "<dc:format>application/pdf</dc:format>\n";
    x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xmlText(title) + "</rdf:li></rdf:Alt></dc:title>\n";
    if (!author.isEmpty())
        x += "<dc:creator><rdf:Seq><rdf:li>" + xmlText(author) + "</rdf:li></rdf:Seq></dc:creator>\n";
    x += "</rdf:Description>\n<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
         "<xmp:CreateDate>" +
         date + "</xmp:CreateDate>\n<xmp:ModifyDate>" + date +
         "</xmp:ModifyDate>\n"
         "<xmp:MetadataDate>" +
         date + "</xmp:MetadataDate>\n<xmp:CreatorTool>" + xmlText(creator) +
         "</xmp:CreatorTool>\n</rdf:Description>\n"
         "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
         "<pdf:Producer>Qindral</pdf:Producer>\n</rdf:Description>\n"
         "</rdf:RDF>\n</x:xmpmeta>\n";
    // Room to edit the packet in place, as XMP asks.
    x += QByteArray(20, ' ').append('\n').repeated(20);
    x += "<?xpacket end=\"w\"?>";
    return x;
}

} // namespace

bool writePdf(const PageModel &model, const QString &fileName, QString *error, const PdfWriteOptions &options)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("无法写入文件：") + fileName + (why.isEmpty() ? QString() : u'（' + why + u'）');
        return false;
    };
    PdfFile file(fileName);
    if (!file.open())
        return fail(file.errorString());
    const int catalog = file.reserve();
    const int pageTree = file.reserve();
    const int resources = file.reserve();
    const int info = file.reserve();

    FontSet fonts(file);
    PictureSet pictures(file);
    Pdf::TaskPool pool; // after what its jobs use: it ends them first
    PdfCanvas canvas(file, fonts, pictures, pool, options.shareRuledLines);
    canvas.collectUnprintable(options.unprintable);
    QByteArray mediaBox = "[0 0 ";
    appendNumber(mediaBox, model.paperMm.width() * kPointsPerMm);
    mediaBox += ' ';
    appendNumber(mediaBox, model.paperMm.height() * kPointsPerMm);
    mediaBox += ']';
    const QByteArray pageHead = "<</Type /Page /Parent " + QByteArray::number(pageTree) + " 0 R /Resources " +
                                QByteArray::number(resources) + " 0 R /MediaBox " + mediaBox + " /Contents ";
    PageQueue pages(file, pool, pageHead);
    const qsizetype pageCount = std::max<qsizetype>(1, model.pages.size()); // an empty model: one blank page
    for (qsizetype i = 0; i < pageCount; ++i) {
        canvas.beginPage(model);
        paintPage(canvas, model, int(i));
        canvas.finishPage();
        pages.add(canvas);
    }
    if (!fonts.unreadable().isEmpty()) // text would be missing from the pages
        return fail(QStringLiteral("没有可用的字体：") + fonts.unreadable().join(u'、'));
    pages.flush(); // the last pages are compressed before the fonts are subset
    fonts.startSubsets(pool);
    pages.writeAll();
    QString why;
    if (!fonts.writeObjects(&why))
        return fail(why);
    file.writeObject(resources, "<</ProcSet [/PDF /Text /ImageB /ImageC] /Font <<" + fonts.resourceEntries() +
                                    ">> /XObject <<" + pictures.resourceEntries() + canvas.formEntries() + ">>>>");
    file.writeObject(pageTree,
                     "<</Type /Pages /Kids [" + pages.kids() + "] /Count " + QByteArray::number(pageCount) + ">>");
    // The archive's form, PDF/A-2b: metadata, the sRGB output intent, an identifier.
    const QDateTime now = QDateTime::currentDateTime();
    const QString creator = QStringLiteral("Qindral; fonts: ") + fontMappingNote(model);
    const int metadata = file.reserve();
    file.writeStream(metadata, "/Type /Metadata /Subtype /XML", xmpMetadata(model.title, model.author, creator, now),
                     PdfFile::Packing::Plain);
    const int profile = file.reserve();
    file.writeStream(profile, "/N 3",
                     QByteArrayView(reinterpret_cast<const char *>(kSrgbProfile), qsizetype(sizeof kSrgbProfile)));
    file.writeObject(catalog, "<</Type /Catalog /Pages " + QByteArray::number(pageTree) + " 0 R /Metadata " +
                                  QByteArray::number(metadata) +
                                  " 0 R /OutputIntents [<</Type /OutputIntent /S /GTS_PDFA1 "
                                  "/OutputConditionIdentifier (sRGB IEC61966-2.1) /Info (sRGB IEC61966-2.1) "
                                  "/DestOutputProfile " +
                                  QByteArray::number(profile) + " 0 R>>]>>");
    QByteArray infoEntries = "<</Title " + Pdf::textString(model.title);
    if (!model.author.isEmpty())
        infoEntries += " /Author " + Pdf::textString(model.author);
    const QByteArray date = pdfDate(now);
    infoEntries += " /Creator " + Pdf::textString(creator) + " /Producer (Qindral) /CreationDate " + date +
                   " /ModDate " + date + ">>";
    file.writeObject(info, infoEntries);
    QCryptographicHash id(QCryptographicHash::Md5);
    id.addData(fileName.toUtf8());
    id.addData(date);
    id.addData(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
    id.addData(QByteArray::number(pageCount));
    if (!file.finish(catalog, info, id.result()))
        return fail(file.errorString());
    return true;
}

} // namespace Printing
