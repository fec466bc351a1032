#include "printing/pdffont.h"

#include "printing/bundledfonts.h"
#include "printing/facechain.h"
#include "printing/fonttables.h"
#include "printing/pdffile.h"

#include <QFile>
#include <QFont>
#include <QMutex>
#include <QPointF>
#include <QTransform>

#include <fontconfig/fontconfig.h>
#include <hb-subset.h>
#include <hb.h>

namespace Printing::Pdf {

// The whole font program of a typeface, read once per process.
struct FontSource
{
    QByteArray sfnt;
    bool cff = false;
    QList<quint16> cids; // CID by glyph index; empty: glyphs are addressed by index
    FontTables::Head head;
    QString postScriptName;
    hb_blob_t *blob = nullptr;
    hb_face_t *face = nullptr;
    // The face the subsets are made of: for a bare CFF program, the face
    // without the tables the subset leaves out (see subsetSource()).
    hb_face_t *subsetFace = nullptr;
    hb_font_t *font = nullptr; // at the em of the font units

    ~FontSource()
    {
        hb_font_destroy(font);
        hb_face_destroy(subsetFace);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
};

namespace {

// The tables a subset leaves out: the pages address glyphs by code, never
// by character, and draw no layout of their own.
constexpr hb_tag_t kDroppedTables[] = {
    HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'), HB_TAG('B', 'A', 'S', 'E'),
    HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'), HB_TAG('v', 'h', 'e', 'a'), HB_TAG('v', 'm', 't', 'x'),
    HB_TAG('V', 'O', 'R', 'G'), HB_TAG('D', 'S', 'I', 'G'), HB_TAG('c', 'm', 'a', 'p'), HB_TAG('k', 'e', 'r', 'n'),
    HB_TAG('m', 'o', 'r', 'x')};

hb_blob_t *tableUnlessDropped(hb_face_t *, hb_tag_t tag, void *face)
{
    for (hb_tag_t dropped : kDroppedTables)
        if (tag == dropped)
            return hb_blob_get_empty();
    return hb_face_reference_table(static_cast<hb_face_t *>(face), tag);
}

// Of a CID-keyed CFF font only the CFF program is embedded, which the other
// tables do not change: the subset is made of a face that does not show
// them. The subsetter then never reads the character map and the layout
// tables of the large Chinese faces, which takes more than half of its time
// for them. A whole font program (TrueType, CFF keyed by name) is subset
// from the face as it is, as its tables describe what it keeps.
hb_face_t *subsetSource(hb_face_t *face, bool bareCff)
{
    if (!bareCff)
        return hb_face_reference(face);
    return hb_face_create_for_tables(tableUnlessDropped, hb_face_reference(face),
                                     reinterpret_cast<hb_destroy_func_t>(hb_face_destroy));
}

// A font file opened (mapped) by the font library, when it holds exactly the
// typeface Qt draws with.
bool openFile(const QByteArray &fileName, int index, const QRawFont &raw, FontSource &source)
{
    hb_blob_t *blob = hb_blob_create_from_file_or_fail(fileName.constData());
    if (!blob)
        return false;
    // The low 16 bits pick the face in a collection; fontconfig may put a variable font's named
    // instance in the upper ones.
    hb_face_t *face = hb_face_create(blob, unsigned(index) & 0xffff);
    // The same typeface if its header (dates, checksum, metrics) is the same.
    hb_blob_t *head = hb_face_reference_table(face, HB_TAG('h', 'e', 'a', 'd'));
    unsigned length = 0;
    const char *data = hb_blob_get_data(head, &length);
    // Without the length check, a file lacking the table would match a typeface whose table Qt
    // cannot give either.
    const bool same = length > 0 && QByteArrayView(data, qsizetype(length)) == raw.fontTable("head");
    hb_blob_destroy(head);
    // The source is left untouched on a mismatch, so the caller can go on to the next candidate.
    if (!same) {
        hb_face_destroy(face);
        hb_blob_destroy(blob);
        return false;
    }
    source.blob = blob;
    source.face = face;
    return true;
}

// The file the program loaded the typeface from (fonts shipped with it are
// unknown to fontconfig).
bool openShippedFile(const QRawFont &raw, FontSource &source)
{
    for (const QString &path : bundledFontFiles(raw.familyName()))
        if (openFile(QFile::encodeName(path), 0, raw, source))
            return true;
    return false;
}

// One of the files fontconfig lists for the family that holds the typeface:
// a look-up by name, without the rules of the configuration that matching
// applies.
bool openListedFile(const QRawFont &raw, FontSource &source)
{
    FcPattern *pattern = FcPatternCreate();
    const QByteArray family = raw.familyName().toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    bool opened = false;
    for (int i = 0; fonts && i < fonts->nfont && !opened; ++i) {
        FcChar8 *file = nullptr;
        int index = 0;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index) == FcResultMatch)
            opened = openFile(QByteArray(reinterpret_cast<const char *>(file)), index, raw, source);
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    return opened;
}

// The file fontconfig gives for the typeface.
bool openInstalledFile(const QRawFont &raw, FontSource &source)
{
    FcPattern *pattern = FcPatternCreate();
    const QByteArray family = raw.familyName().toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(FontTables::weightClass(raw)));
    FcPatternAddInteger(pattern, FC_SLANT, raw.style() == QFont::StyleNormal ? FC_SLANT_ROMAN : FC_SLANT_ITALIC);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8 *file = nullptr;
    int index = 0;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                       FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch;
    const QByteArray fileName = found ? QByteArray(reinterpret_cast<const char *>(file)) : QByteArray();
    FcPatternDestroy(match);
    return found && openFile(fileName, index, raw, source);
}

// The typeface's tables copied from Qt into a font file of their own.
bool assembleFromTables(const QRawFont &raw, FontSource &source)
{
    QList<QByteArray> tags = {"head", "hhea", "hmtx", "maxp", "cmap", "OS/2", "post", "name"};
    if (source.cff)
        tags << "CFF ";
    else
        tags << "loca"
             << "glyf"
             << "cvt "
             << "fpgm"
             << "prep";
    QList<QPair<QByteArray, QByteArray>> tables;
    for (const QByteArray &tag : tags)
        tables.append({tag, raw.fontTable(tag.constData())});
    if (!source.cff && (tables[8].second.isEmpty() || tables[9].second.isEmpty()))
        return false; // neither CFF nor glyf outlines: nothing to embed
    source.sfnt = FontTables::assembleSfnt(tables, source.cff);
    source.blob = hb_blob_create(source.sfnt.constData(), unsigned(source.sfnt.size()), HB_MEMORY_MODE_READONLY,
                                 nullptr, nullptr);
    source.face = hb_face_create(source.blob, 0);
    return true;
}

std::shared_ptr<const FontSource> sourceFor(const QRawFont &raw)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const FontSource>> cache;
    const QString key =
        raw.familyName() + u'|' + raw.styleName() + u'|' + QString::number(FontTables::weightClass(raw));
    QMutexLocker lock(&mutex);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    auto source = std::make_shared<FontSource>();
    const auto head = FontTables::readHead(raw.fontTable("head"));
    if (!head)
        return nullptr;
    source->head = *head;
    source->cff = raw.fontTable("maxp").size() == 6; // version 0.5: CFF outlines
    if (!openShippedFile(raw, *source) && !openListedFile(raw, *source) && !openInstalledFile(raw, *source) &&
        !assembleFromTables(raw, *source))
        return nullptr;
    if (source->cff) {
        hb_blob_t *cff = hb_face_reference_table(source->face, HB_TAG('C', 'F', 'F', ' '));
        unsigned length = 0;
        const char *data = hb_blob_get_data(cff, &length);
        source->cids = FontTables::cffGlyphCids(QByteArrayView(data, qsizetype(length)));
        hb_blob_destroy(cff);
    }
    source->subsetFace = subsetSource(source->face, source->cff && !source->cids.isEmpty());
    source->font = hb_font_create(source->face);
    source->postScriptName = FontTables::postScriptName(raw.fontTable("name"));
    if (source->postScriptName.isEmpty())
        source->postScriptName = QString(raw.familyName()).remove(u' ') + u'-' + raw.styleName().remove(u' ');
    cache.insert(key, source);
    return source;
}

// Two bytes per code, from code 0: the glyph in the subset.
QByteArray cidToGidMap(const QMap<quint16, quint32> &newGlyph)
{
    QByteArray map((newGlyph.isEmpty() ? 1 : newGlyph.lastKey() + 1) * 2, '\0');
    for (auto it = newGlyph.cbegin(); it != newGlyph.cend(); ++it) {
        map[2 * it.key()] = char(*it >> 8);
        map[2 * it.key() + 1] = char(*it & 0xff);
    }
    return map;
}

QByteArray toUnicodeMap(const QList<QPair<quint16, char32_t>> &codes)
{
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A beginbfchar section may hold at most 100 entries, so 250 codes make sections of 100, 100
    // and 50.
    for (qsizetype from = 0; from < codes.size(); from += 100) {
        const qsizetype n = std::min<qsizetype>(100, codes.size() - from);
        cmap += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype i = from; i < from + n; ++i) {
            cmap += '<';
            appendHex4(cmap, codes[i].first);
            cmap += "> <";
            const char32_t u = codes[i].second;
            // The target is UTF-16: U+1F600 is written as D83DDE00.
            if (QChar::requiresSurrogates(u)) {
                appendHex4(cmap, QChar::highSurrogate(u));
                appendHex4(cmap, QChar::lowSurrogate(u));
            } else {
                appendHex4(cmap, u);
            }
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

} // namespace

std::unique_ptr<PdfFont> PdfFont::load(const QString &family, bool bold)
{
    QFont font(family);
    font.setBold(bold && hasBoldFace(family)); // a face without bold is thickened, never emboldened by Qt
    font.setKerning(false);
    QRawFont raw = QRawFont::fromFont(font);
    if (bold && raw.isValid() && FontTables::weightClass(raw) < 600) {
        // A face without bold: its own outlines, which the writer thickens
        // (the text engine's emboldened ones would be thickened twice).
        font.setBold(false);
        raw = QRawFont::fromFont(font);
    }
    if (!raw.isValid() || raw.unitsPerEm() <= 0)
        return nullptr;
    auto source = sourceFor(raw);
    if (!source)
        return nullptr;
    std::unique_ptr<PdfFont> f(new PdfFont);
    raw.setPixelSize(raw.unitsPerEm()); // advances in font units
    f->m_raw = raw;
    f->m_faceWeight = FontTables::weightClass(raw);
    f->m_familyName = raw.familyName();
    f->m_source = std::move(source);
    return f;
}

PdfFont::~PdfFont() = default;

// Knows only codes that glyph() has given out; another code yields an empty path.
QPainterPath PdfFont::outline(quint16 code) const
{
    const auto it = m_used.constFind(code);
    if (it == m_used.constEnd())
        return {};
    QPainterPath path = m_raw.pathForGlyph(it->glyphIndex);
    const double scale = 1.0 / m_raw.unitsPerEm();
    return QTransform::fromScale(scale, scale).map(path);
}

// Built from the same parts as the cache key in sourceFor(), and from the face found rather than
// the family asked for.
QString PdfFont::identity() const
{
    return m_raw.familyName() + u'|' + m_raw.styleName() + u'|' + QString::number(m_faceWeight);
}

bool PdfFont::glyph(char32_t c, Glyph *out)
{
    if (auto it = m_glyphs.constFind(c); it != m_glyphs.constEnd()) {
        *out = *it;
        return it->code != 0;
    }
    const auto units = QChar::fromUcs4(c); // one or two UTF-16 units
    const QStringView unitView = units;
    const QChar *chars = unitView.data();
    const int n = int(unitView.size());
    quint32 indexes[2] = {0, 0};
    int count = 2; // room for one glyph per character, as the call wants
    if (!m_raw.glyphIndexesForChars(chars, n, indexes, &count) || count != 1)
        indexes[0] = 0;
    quint32 index = indexes[0];
    Glyph g;
    if (index != 0) {
        const QList<quint16> &cids = m_source->cids;
        if (cids.isEmpty())
            g.code = index <= 0xffff ? quint16(index) : 0;
        else
            g.code = index < quint32(cids.size()) ? cids[index] : 0;
        // The advance of the font's metrics, in its units: what the text
        // engine gives for design metrics at this size, read from the table
        // instead of by loading the glyph.
        g.advance = float(double(hb_font_get_glyph_h_advance(m_source->font, index)) / m_raw.unitsPerEm());
    }
    m_glyphs.insert(c, g);
    if (g.code != 0 && !m_used.contains(g.code))
        m_used.insert(g.code, Used{index, c, g.advance});
    *out = g;
    return g.code != 0;
}

double PdfFont::ascent() const
{
    return m_raw.ascent() / m_raw.unitsPerEm();
}

double PdfFont::descent() const
{
    return m_raw.descent() / m_raw.unitsPerEm();
}

// The map is walked in code order, so the tag depends on which codes were used and not on the
// order they were drawn in. The hash is then read as base-26 digits, lowest first: 27 would give
// "BBAAAA".
QByteArray PdfFont::subsetTag() const
{
    quint32 h = 2166136261u;
    for (auto it = m_used.cbegin(); it != m_used.cend(); ++it)
        h = (h ^ it.key()) * 16777619u;
    h ^= quint32(qHash(m_source->postScriptName));
    QByteArray tag;
    for (int i = 0; i < 6; ++i) {
        tag += char('A' + h % 26);
        h /= 26;
    }
    return tag;
}

PdfFont::Subset PdfFont::makeSubset() const
{
    const FontSource &src = *m_source;
    Subset out;
    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    if (!input) {
        out.error = QStringLiteral("内存不足，无法嵌入字体");
        return out;
    }
    // The pages address glyphs by code, never by character: the subset needs
    // no character map (reading that of a large Chinese face for the subset
    // costs more than the rest of it).
    hb_set_t *glyphs = hb_subset_input_glyph_set(input);
    hb_set_add(glyphs, 0);
    for (const Used &u : m_used)
        hb_set_add(glyphs, u.glyphIndex);
    hb_set_t *drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t tag : kDroppedTables)
        hb_set_add(drop, tag);
    // A CID-keyed CFF program goes in bare: readers then find a glyph by its
    // CID through the program's charset. A CFF program keyed by name is
    // addressed by glyph index, so its indexes are kept; TrueType glyphs are
    // renumbered and found through a CIDToGIDMap.
    const bool cidKeyed = src.cff && !src.cids.isEmpty();
    if (cidKeyed) // nothing but the CFF program is embedded
        for (hb_tag_t tag : {HB_TAG('h', 'e', 'a', 'd'), HB_TAG('h', 'h', 'e', 'a'), HB_TAG('h', 'm', 't', 'x'),
                             HB_TAG('m', 'a', 'x', 'p'), HB_TAG('n', 'a', 'm', 'e'), HB_TAG('O', 'S', '/', '2'),
                             HB_TAG('p', 'o', 's', 't')})
            hb_set_add(drop, tag);
    const bool keepIndexes = src.cff && !cidKeyed;
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING | (keepIndexes ? HB_SUBSET_FLAGS_RETAIN_GIDS : 0));
    hb_subset_plan_t *plan = hb_subset_plan_create_or_fail(src.subsetFace, input);
    hb_subset_input_destroy(input);
    // Glyphs are numbered anew in the subset; codes stay what the pages use.
    QMap<quint16, quint32> &newGlyph = out.newGlyph;
    hb_face_t *subset = nullptr;
    if (plan) {
        const hb_map_t *oldToNew = hb_subset_plan_old_to_new_glyph_mapping(plan);
        for (auto it = m_used.cbegin(); it != m_used.cend(); ++it)
            newGlyph.insert(it.key(), hb_map_get(oldToNew, it->glyphIndex));
        subset = hb_subset_plan_execute_or_fail(plan);
        hb_subset_plan_destroy(plan);
    }
    if (!subset) {
        out.error = QStringLiteral("无法嵌入字体：") + m_familyName;
        return out;
    }
    hb_blob_t *blob =
        cidKeyed ? hb_face_reference_table(subset, HB_TAG('C', 'F', 'F', ' ')) : hb_face_reference_blob(subset);
    unsigned length = 0;
    const char *data = hb_blob_get_data(blob, &length);
    const QByteArray program(data, qsizetype(length));
    bool mapped = true;
    for (quint32 g : std::as_const(newGlyph))
        mapped = mapped && g != HB_MAP_VALUE_INVALID && g <= 0xffff;
    if (mapped && cidKeyed) {
        // The codes written are the original CIDs: the subset's glyphs must keep them.
        const QList<quint16> cids = FontTables::cffGlyphCids(program);
        for (auto it = newGlyph.cbegin(); it != newGlyph.cend() && mapped; ++it)
            mapped = *it < quint32(cids.size()) && cids[*it] == it.key();
    }
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    if (program.isEmpty() || !mapped) {
        out.error = QStringLiteral("无法嵌入字体：") + m_familyName;
        return out;
    }
    out.cidKeyed = cidKeyed;
    out.programSize = program.size();
    out.packed = PdfFile::compress(program, PdfFile::Packing::Small);
    if (!src.cff)
        out.cidToGid = PdfFile::pack(cidToGidMap(newGlyph), PdfFile::Packing::Small);
    QList<QPair<quint16, char32_t>> codes;
    for (auto it = m_used.cbegin(); it != m_used.cend(); ++it)
        codes.append({it.key(), it->unicode});
    out.toUnicode = PdfFile::pack(toUnicodeMap(codes), PdfFile::Packing::Small);
    return out;
}

bool PdfFont::writeObjects(PdfFile &file, const Subset &subset, QString *error) const
{
    const FontSource &src = *m_source;
    if (!subset.error.isEmpty()) {
        *error = subset.error;
        return false;
    }
    const bool cidKeyed = subset.cidKeyed;
    const double toPdf = 1000.0 / src.head.unitsPerEm;
    const QByteArray baseName = subsetTag() + '+' + nameToken(src.postScriptName);
    const int fontFile = file.reserve();
    const int descriptor = file.reserve();
    const int cidFont = file.reserve();
    const int toUnicode = file.reserve();
    const int cidToGid = src.cff ? 0 : file.reserve();

    if (src.cff)
        file.writePackedStream(fontFile, cidKeyed ? "/Subtype /CIDFontType0C" : "/Subtype /OpenType", subset.packed);
    else
        file.writePackedStream(fontFile, "/Length1 " + QByteArray::number(subset.programSize), subset.packed);

    QByteArray d = "<</Type /FontDescriptor /FontName /" + baseName + " /Flags 4 /FontBBox [";
    for (int v : {src.head.xMin, src.head.yMin, src.head.xMax, src.head.yMax}) {
        appendNumber(d, v * toPdf);
        d += ' ';
    }
    d += "] /ItalicAngle 0 /Ascent ";
    appendNumber(d, ascent() * 1000);
    d += " /Descent ";
    appendNumber(d, -descent() * 1000);
    d += " /CapHeight ";
    appendNumber(d, ascent() * 1000);
    d += " /StemV 80 ";
    d += src.cff ? "/FontFile3 " : "/FontFile2 ";
    d += QByteArray::number(fontFile) + " 0 R>>";
    file.writeObject(descriptor, d);

    QByteArray c = "<</Type /Font /Subtype ";
    c += src.cff ? "/CIDFontType0" : "/CIDFontType2";
    c += " /BaseFont /" + baseName +
         " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor " +
         QByteArray::number(descriptor) + " 0 R /DW 1000 /W [";
    qsizetype runStart = -1;
    int previous = -2;
    for (auto it = m_used.cbegin(); it != m_used.cend(); ++it) {
        if (it.key() != previous + 1) {
            if (runStart >= 0)
                c += "] ";
            c += QByteArray::number(it.key()) + " [";
            runStart = c.size();
        } else {
            c += ' ';
        }
        appendNumber(c, double(it->advance) * 1000);
        previous = it.key();
    }
    if (runStart >= 0)
        c += ']';
    c += ']';
    if (!src.cff)
        c += " /CIDToGIDMap " + QByteArray::number(cidToGid) + " 0 R";
    c += ">>";
    file.writeObject(cidFont, c);
    if (!src.cff)
        file.writeStream(cidToGid, {}, subset.cidToGid);
    file.writeStream(toUnicode, {}, subset.toUnicode);

    file.writeObject(objectNumber, "<</Type /Font /Subtype /Type0 /BaseFont /" + baseName +
                                       " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cidFont) +
                                       " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R>>");
    return true;
}

} // namespace Printing::Pdf
